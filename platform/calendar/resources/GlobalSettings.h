#pragma once
// The calendar kit's global settings, shared by every calendar of the
// program: the kit's resource file, and the style resources of the looks
// drawn with a theme object (paint theme 4): a style library file and the
// name of a section inside it.
//
// This kit draws every look itself and reads no style library: the names
// are kept as the program gives them, so that it can read them back, and
// nothing is loaded from them. Loading with both names empty resets the
// style resources (no style library).

#include <QString>

namespace cadrelle::calendar {

class GlobalSettings {
  public:
    // The one instance of the program.
    static GlobalSettings& instance();

    QString resourceFile() const { return resourceFile_; }
    void setResourceFile(const QString& path) { resourceFile_ = path; }

    // Takes the style library file and the section name as given.
    void loadStyleResources(const QString& libraryFile, const QString& sectionName);
    QString styleLibraryFile() const { return styleFile_; }
    QString styleSectionName() const { return styleSection_; }
    // False after a reset (both names empty) and at start.
    bool hasStyleResources() const { return !styleFile_.isEmpty() || !styleSection_.isEmpty(); }

  private:
    QString resourceFile_;
    QString styleFile_;
    QString styleSection_;
};

} // namespace cadrelle::calendar
