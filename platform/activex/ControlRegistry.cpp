/*
 * Maps ProgIDs to control libraries, loads a library on first need and makes controls through its
 * factory. Creation runs from create() through factory() and find() to load(), which caches the
 * resolved entry points; the factory then builds the control and create() feeds it the property
 * bag. The entries and the cache are separate: registering or removing a class changes the entries
 * and leaves loaded libraries in place. Nothing here locks, so callers on several threads must
 * take turns.
 */
#include "platform/activex/ControlRegistry.h"

#include "platform/activex/ActiveXError.h"
#include "platform/activex/UserControl.h"
#include "platform/text/Files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace cadrelle::activex {

ControlRegistry& ControlRegistry::instance() {
    static ControlRegistry registry;
    return registry;
}

ControlRegistry::ControlRegistry() {
    // The built-in entries carry no file, which makes load() search by library name. An entry
    // without a class ID is asked for by its ProgID in factory().
    entries_ = {
        {QStringLiteral("Bevelon.Frame3D"), QString(), QStringLiteral("bevelon"), QString()},
        {QStringLiteral("Knobfest.Knobwell"),
         QStringLiteral("{6CA53788-9351-4277-90BF-68EB88BCBFE0}"), QStringLiteral("knobfest"),
         QString()},
        {QStringLiteral("Gaugery.VistaProg"),
         QStringLiteral("{7C1A2CA3-37FE-40F5-943D-BFC94C83F255}"), QStringLiteral("gaugery"),
         QString()},
    };
}

// The pointer leads into entries_, so it holds until a class is added or removed.
const ControlRegistry::Entry* ControlRegistry::find(const QString& progId) const {
    for (const Entry& e : entries_) {
        if (e.progId.compare(progId.trimmed(), Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

void ControlRegistry::registerClass(const QString& progId, const QString& classId,
                                    const QString& libraryFile) {
    for (Entry& e : entries_) {
        if (e.progId.compare(progId, Qt::CaseInsensitive) == 0) {
            // A known class keeps its libraryName, which load() still uses for its fallback
            // candidates when the new file cannot be loaded.
            e.classId = classId;
            e.libraryFile = libraryFile;
            return;
        }
    }
    // Derives the name that load() wraps again in "lib" and ".so": "libknobfest.so" gives
    // "libknobfest", then "knobfest".
    QString name = QFileInfo(libraryFile).completeBaseName();
    if (name.startsWith(QLatin1String("lib")))
        name = name.mid(3);
    entries_.append(Entry{progId, classId, name, libraryFile});
}

void ControlRegistry::unregisterClass(const QString& progId) {
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].progId.compare(progId, Qt::CaseInsensitive) == 0) {
            entries_.removeAt(i);
            return;
        }
    }
}

bool ControlRegistry::isRegistered(const QString& progId) const {
    return find(progId) != nullptr;
}

QString ControlRegistry::libraryFileName(const QString& progId) const {
    const Entry* entry = find(progId);
    if (!entry)
        return {};
    if (!entry->libraryFile.isEmpty())
        return QFileInfo(entry->libraryFile).fileName();
    return QStringLiteral("lib") + entry->libraryName + QStringLiteral(".so");
}

QStringList ControlRegistry::progIds() const {
    QStringList out;
    for (const Entry& e : entries_)
        out << e.progId;
    return out;
}

const ControlRegistry::Loaded* ControlRegistry::load(const Entry& entry, QString* error) {
    // The file, when there is one, takes precedence as cache key. A class registered with a file
    // after its library was loaded by name therefore goes through loading once more, under a
    // second key.
    const QString key = entry.libraryFile.isEmpty() ? entry.libraryName : entry.libraryFile;
    // Successes alone are cached, so a library that failed to load is tried again on the next
    // request.
    if (auto it = loaded_.constFind(key); it != loaded_.constEnd())
        return &it.value();

    QStringList candidates;
    if (!entry.libraryFile.isEmpty())
        candidates << entry.libraryFile;
    const QString fileName = QStringLiteral("lib") + entry.libraryName + QStringLiteral(".so");
    candidates << text::joinPath(text::programFolder(), fileName);
    if (QCoreApplication::instance())
        candidates << text::joinPath(QCoreApplication::applicationDirPath(), fileName);
    candidates << entry.libraryName; // the system's library path

    QString lastError;
    for (const QString& candidate : candidates) {
        // Missing files are passed over without touching lastError, which keeps the reason of a
        // file that exists but failed. The bare library name has no slash and goes straight to the
        // system's search.
        if (candidate.contains(QLatin1Char('/')) && !QFileInfo::exists(candidate))
            continue;
        auto library = std::make_unique<QLibrary>(candidate);
        if (!library->load()) {
            lastError = library->errorString();
            continue;
        }
        Loaded loaded;
        loaded.getClassObject =
            reinterpret_cast<GetClassObjectFunction>(library->resolve("DllGetClassObject"));
        loaded.canUnloadNow = reinterpret_cast<ServerFunction>(library->resolve("DllCanUnloadNow"));
        // DllGetClassObject is required, and without it the next candidate is tried.
        // DllCanUnloadNow may be absent; canUnloadNow() then answers -1.
        if (!loaded.getClassObject) {
            lastError = QStringLiteral("%1 exports no DllGetClassObject").arg(candidate);
            continue;
        }
        loaded.library = std::move(library);
        // The address is that of the entry inside loaded_, to be used before another library is
        // inserted.
        return &loaded_.insert(key, loaded).value();
    }
    if (error)
        *error = QStringLiteral("Cannot load the library of %1: %2")
                     .arg(entry.progId, lastError.isEmpty() ? fileName : lastError);
    return nullptr;
}

ClassFactory* ControlRegistry::factory(const QString& progId, QString* error) {
    const Entry* entry = find(progId);
    if (!entry) {
        if (error)
            *error = QStringLiteral("No control is registered as %1").arg(progId);
        return nullptr;
    }
    const Loaded* loaded = load(*entry, error);
    if (!loaded)
        return nullptr;
    // The class ID is asked for first and the ProgID second, so a library that does not know the
    // registered class ID can still be reached by name.
    const QByteArray id = (entry->classId.isEmpty() ? entry->progId : entry->classId).toUtf8();
    ClassFactory* factory = loaded->getClassObject(id.constData());
    if (!factory)
        factory = loaded->getClassObject(entry->progId.toUtf8().constData());
    if (!factory && error)
        *error = QStringLiteral("The library of %1 has no such class").arg(entry->progId);
    return factory;
}

UserControl* ControlRegistry::create(const QString& progId, QWidget* parent, const PropertyBag& bag,
                                     QString* error) {
    ClassFactory* f = factory(progId, error);
    if (!f)
        return nullptr;
    UserControl* control = f->createInstance(parent);
    if (!control) {
        if (error)
            *error = QStringLiteral("The library of %1 made no control").arg(progId);
        return nullptr;
    }
    try {
        // Runs after createInstance() has finished the Initialize step, the order the factory
        // contract sets. On a throw the control already belongs to parent, and without the delete
        // it would stay there half set up.
        control->readProperties(bag);
    } catch (...) {
        delete control;
        throw;
    }
    return control;
}

const TypeLibrary* ControlRegistry::typeLibrary(const QString& progId, QString* error) {
    ClassFactory* f = factory(progId, error);
    return f ? &f->typeLibrary() : nullptr;
}

int ControlRegistry::canUnloadNow(const QString& progId) {
    const Entry* entry = find(progId);
    if (!entry)
        return -1;
    // Must be built exactly as in load(), or a loaded library would not be found. This lookup does
    // not load anything itself.
    const QString key = entry->libraryFile.isEmpty() ? entry->libraryName : entry->libraryFile;
    auto it = loaded_.constFind(key);
    if (it == loaded_.constEnd() || !it->canUnloadNow)
        return -1;
    return it->canUnloadNow();
}

} // namespace cadrelle::activex
