#pragma once
// What a container tells its controls about itself (ambient properties) and
// the names under which it reports a change of them.

#include <QFont>
#include <QString>

#include <cstdint>
#include <optional>

namespace cadrelle::activex {

namespace ambient {
inline const QString kDisplayName = QStringLiteral("DisplayName");
inline const QString kFont = QStringLiteral("Font");
inline const QString kUserMode = QStringLiteral("UserMode");
inline const QString kDisplayAsDefault = QStringLiteral("DisplayAsDefault");
inline const QString kBackColor = QStringLiteral("BackColor");
} // namespace ambient

struct AmbientProperties {
    // The name the host gives the control ("cmdOK").
    QString displayName;
    // The container's font.
    QFont font;
    // True at run time; False while a designer edits the form.
    bool userMode = true;
    // True while the container shows the control as its default button
    // (the control's extender Default is True).
    bool displayAsDefault = false;
    // The container's own BackColor (an OLE colour); none when the
    // container has no such property.
    std::optional<std::uint32_t> backColor;
};

} // namespace cadrelle::activex
