/*
 * Keeps a list of opened data providers and a list of resources that use them, and turns both into
 * XML and back. In the file a resource names its provider by position, so saving finds that
 * position by comparing addresses, and loading maps file positions to positions in the current
 * list. Providers are looked up by connection string without password, and adding refuses one that
 * is already found that way. Failures leave their reason in lastError_, which is mutable because
 * the const save sets it too.
 */
#include "platform/calendar/resources/ResourcesManager.h"

#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/ConnectionString.h"
#include "platform/text/Files.h"
#include "platform/text/SharedSaveFile.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace cadrelle::calendar {

ResourcesManager::ResourcesManager() = default;

ResourcesManager::~ResourcesManager() {
    // Resources refer to the providers: let them go first.
    resources_.clear();
}

CalendarDataProvider* ResourcesManager::dataProvider(int index) const {
    return index >= 0 && index < providers_.size() ? providers_[index]->provider.get() : nullptr;
}

int ResourcesManager::dataProviderFlags(int index) const {
    return index >= 0 && index < providers_.size() ? providers_[index]->flags : 0;
}

int ResourcesManager::dataProviderIndex(const QString& connection) const {
    const QString wanted = connectionWithoutPassword(connection);
    for (int i = 0; i < providers_.size(); ++i)
        if (connectionWithoutPassword(providers_[i]->provider->connectionString())
                .compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

CalendarDataProvider* ResourcesManager::findDataProvider(const QString& connection) const {
    // A miss gives -1, which dataProvider() turns into null.
    return dataProvider(dataProviderIndex(connection));
}

bool ResourcesManager::addDataProvider(const QString& connection, int flags) {
    if (dataProviderIndex(connection) >= 0) {
        lastError_ = QStringLiteral("A data provider with this connection string is already there");
        return false;
    }
    // The entry joins the list only once its store is open; on failure it is dropped together with
    // its provider, and the existing indexes do not move.
    auto entry = std::make_shared<Entry>();
    entry->provider = std::make_unique<CalendarDataProvider>();
    entry->flags = flags;
    if (!entry->provider->setConnectionString(connection) ||
        !(entry->provider->open() || entry->provider->create())) {
        lastError_ = entry->provider->lastError();
        return false;
    }
    providers_.append(entry);
    return true;
}

void ResourcesManager::removeDataProvider(int index) {
    CalendarDataProvider* gone = dataProvider(index);
    if (!gone)
        return;
    // Resources hold a bare pointer, so those using this provider are emptied while it still
    // exists. Providers behind the removed one then move down by one index.
    for (ResourceDescription& description : resources_)
        if (description.resource && description.resource->dataProvider() == gone)
            description.resource->setDataProvider(nullptr, false);
    providers_.removeAt(index);
}

ResourceDescription* ResourcesManager::resourceDescription(int index) {
    return index >= 0 && index < resources_.size() ? &resources_[index] : nullptr;
}

ResourceDescription& ResourcesManager::addResource(const QString& name, bool shown) {
    ResourceDescription description;
    description.resource = std::make_shared<CalendarResource>();
    description.resource->name = name;
    description.shown = shown;
    resources_.append(description);
    // The reference points into the list: adding or removing a resource may move the elements, so
    // a caller must finish with it before the next such call.
    return resources_.last();
}

void ResourcesManager::removeResource(int index) {
    if (index >= 0 && index < resources_.size())
        resources_.removeAt(index);
}

QList<CalendarResourcePtr> ResourcesManager::shownResources() const {
    // The result shares ownership, so a resource in it outlives a later removeResource().
    QList<CalendarResourcePtr> shown;
    for (const ResourceDescription& description : resources_)
        if (description.shown && description.resource)
            shown.append(description.resource);
    return shown;
}

bool ResourcesManager::saveConfiguration(const QString& path) const {
    text::SharedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        lastError_ = file.errorString();
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("ResourcesConfiguration"));
    for (const auto& entry : providers_) {
        writer.writeEmptyElement(QStringLiteral("DataProvider"));
        writer.writeAttribute(QStringLiteral("ConnectionString"),
                              connectionWithoutPassword(entry->provider->connectionString()));
        writer.writeAttribute(QStringLiteral("Flags"), QString::number(entry->flags));
    }
    for (const ResourceDescription& description : resources_) {
        const CalendarResource* resource = description.resource.get();
        writer.writeEmptyElement(QStringLiteral("Resource"));
        writer.writeAttribute(QStringLiteral("Name"), resource ? resource->name : QString());
        writer.writeAttribute(QStringLiteral("Shown"), description.shown ? "1" : "0");
        writer.writeAttribute(QStringLiteral("AutoName"), description.autoName ? "1" : "0");
        // Stays -1 for a resource without a provider, and also for one whose provider is not in
        // this list, such as a store the resource opened itself; loading gives such a resource no
        // provider.
        int providerIndex = -1;
        QStringList ids;
        if (resource) {
            for (int i = 0; i < providers_.size(); ++i)
                if (providers_[i]->provider.get() == resource->dataProvider())
                    providerIndex = i;
            for (int id : resource->scheduleIds())
                ids << QString::number(id);
        }
        writer.writeAttribute(QStringLiteral("DataProvider"), QString::number(providerIndex));
        writer.writeAttribute(QStringLiteral("Schedules"), ids.join(QLatin1Char(',')));
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    if (!file.commit()) {
        lastError_ = file.errorString();
        return false;
    }
    return true;
}

bool ResourcesManager::loadConfiguration(const QString& path) {
    QFile file(path);
    if (!text::openRegularFileForReading(file, &lastError_))
        return false;
    // The file is first read into plain values, so that a malformed document can be refused below
    // before a provider or resource is touched.
    struct Read {
        QString name;
        bool shown, autoName;
        int provider;
        QList<int> ids;
    };
    QList<QPair<QString, int>> providers;
    QList<Read> resources;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = reader.attributes();
        if (reader.name() == QLatin1String("DataProvider")) {
            providers.append({a.value(QLatin1String("ConnectionString")).toString(),
                              a.value(QLatin1String("Flags")).toInt()});
        } else if (reader.name() == QLatin1String("Resource")) {
            Read r{a.value(QLatin1String("Name")).toString(),
                   a.value(QLatin1String("Shown")) == QLatin1String("1"),
                   a.value(QLatin1String("AutoName")) == QLatin1String("1"),
                   a.value(QLatin1String("DataProvider")).toInt(),
                   {}};
            // Skipping empty parts makes an empty attribute give no ids, which means every
            // schedule; without it the result would be a single id 0.
            for (const QString& id : a.value(QLatin1String("Schedules"))
                                         .toString()
                                         .split(QLatin1Char(','), Qt::SkipEmptyParts))
                r.ids.append(id.toInt());
            resources.append(r);
        }
    }
    if (reader.hasError()) {
        lastError_ = reader.errorString();
        return false;
    }
    // Maps a provider's position in the file to its position in the list. With A and B already at
    // 0 and 1, a file listing B and then C gives 1 and 2. A provider that could not be added gives
    // -1, so its resources are still made but get a null provider.
    QList<int> indexOf;
    for (const auto& [connection, flags] : providers) {
        // A provider already there is reused and keeps its own flags; those the file does not name
        // stay in the list.
        if (dataProviderIndex(connection) < 0)
            addDataProvider(connection, flags);
        indexOf.append(dataProviderIndex(connection));
    }
    resources_.clear();
    for (const Read& r : resources) {
        ResourceDescription& description = addResource(r.name, r.shown);
        description.autoName = r.autoName;
        // The range check also catches the -1 of a resource saved without a provider. The resource
        // never owns what it gets here, since the manager's entry does.
        if (r.provider >= 0 && r.provider < indexOf.size())
            description.resource->setDataProvider(dataProvider(indexOf[r.provider]), false);
        for (int id : r.ids)
            description.resource->addScheduleId(id);
    }
    return true;
}

} // namespace cadrelle::calendar
