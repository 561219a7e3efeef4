# cmake -DSOURCE_DIR=<top of the sources> -P CheckLayers.cmake
#
# The lower layers include nothing above them: each folder named here may
# include headers of the folders listed with it, and of no other folder of
# the project. The platform layer stands on Qt and the system alone; the
# main window reaches the windows of the subsystems above it through its
# window registry, never through their headers.
cmake_minimum_required(VERSION 3.25)
set(project_folders platform foundation databases mainwindow appointments settings patients
  reminders webclient controls apps tools tests bench)
set(allowed_platform platform)
set(allowed_foundation platform foundation)
set(allowed_databases platform foundation databases)
set(allowed_mainwindow platform foundation databases mainwindow)

set(faults "")
foreach(layer platform foundation databases mainwindow)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_-]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_-]+)/.*" "\\1" folder "${line}")
      if(folder IN_LIST project_folders AND NOT folder IN_LIST allowed_${layer})
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        string(APPEND faults "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Headers included from a higher layer:\n${faults}")
endif()
