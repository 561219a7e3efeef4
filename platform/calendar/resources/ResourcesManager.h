#pragma once
// The resources manager: data providers by connection string, and resources
// (each through a description that carries its shown and automatic-name
// flags), saved as and applied from an XML configuration.
//
// Decisions: a data provider is known by its connection string without
// its password (connectionWithoutPassword, ConnectionString.h), compared
// without regard to case; it is added only when no provider has the same
// one and its store opens or, when missing, is created; the flags value is
// kept as given (dataProviderFlags) and changes nothing else. The saved
// configuration holds each connection string without its password, so
// loading it finds a provider opened with its password, and a provider
// added from it opens without (the user gives the password again). addResource's Boolean is
// the new description's shown flag. Configuration file form:
//   <ResourcesConfiguration>
//     <DataProvider ConnectionString="..." Flags="49"/>
//     <Resource Name="Rooms" Shown="1" AutoName="0" DataProvider="0" Schedules="3,4"/>
//   </ResourcesConfiguration>
// (DataProvider is the provider's index, -1 for none).

#include "platform/calendar/resources/CalendarResource.h"

#include <QList>
#include <QString>

#include <memory>

namespace cadrelle::calendar {

class CalendarDataProvider;

struct ResourceDescription {
    CalendarResourcePtr resource;
    bool shown = true;
    bool autoName = false;
};

class ResourcesManager {
  public:
    ResourcesManager();
    ~ResourcesManager();
    ResourcesManager(const ResourcesManager&) = delete;
    ResourcesManager& operator=(const ResourcesManager&) = delete;

    int dataProviderCount() const { return static_cast<int>(providers_.size()); }
    // Null out of range.
    CalendarDataProvider* dataProvider(int index) const;
    int dataProviderFlags(int index) const;
    CalendarDataProvider* findDataProvider(const QString& connection) const;
    int dataProviderIndex(const QString& connection) const; // -1 when none
    // See the decisions above; false when not added (lastError says why).
    bool addDataProvider(const QString& connection, int flags);
    // Resources that used the removed provider keep none.
    void removeDataProvider(int index);

    int resourceCount() const { return static_cast<int>(resources_.size()); }
    // Null out of range.
    ResourceDescription* resourceDescription(int index);
    // A new resource of this name (no provider, every schedule).
    ResourceDescription& addResource(const QString& name, bool shown);
    void removeResource(int index);
    // The shown resources, in order: what a calendar shows side by side.
    QList<CalendarResourcePtr> shownResources() const;

    bool saveConfiguration(const QString& path) const;
    // Replaces the resources from a configuration (providers are added as
    // by addDataProvider); false, leaving everything as it was, when the
    // file cannot be read.
    bool loadConfiguration(const QString& path);
    QString lastError() const { return lastError_; }

  private:
    struct Entry {
        std::unique_ptr<CalendarDataProvider> provider;
        int flags = 0;
    };
    QList<std::shared_ptr<Entry>> providers_;
    QList<ResourceDescription> resources_;
    mutable QString lastError_;
};

} // namespace cadrelle::calendar
