#pragma once
// What printing the calendar takes: the time range of the day views, the
// margins and the six page texts.

#include <QMarginsF>
#include <QString>
#include <QTime>

namespace cadrelle::calendar {

struct PrintOptions {
    QTime printFrom{8, 0};
    QTime printTo{20, 0};
    bool printFromToExactly = true; // print exactly that range, not the working hours
    // Margins in millimetres when marginsInMillimetres, else in hundredths of
    // an inch (a margin of 50 is then half an inch).
    bool marginsInMillimetres = false;
    double marginLeft = 50, marginTop = 50, marginRight = 50, marginBottom = 50;
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;
    QString previewTitle;
    bool landscape = true;

    QMarginsF marginsInPoints() const;
};

} // namespace cadrelle::calendar
