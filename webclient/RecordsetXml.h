#pragma once
// The "ALL" answer of the agenda server: a recordset saved in the open XML
// persistence format of recordsets, read whole before anything is done
// with it.
//
//   <xml xmlns:s="uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"
//        xmlns:dt="uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"
//        xmlns:rs="urn:schemas-microsoft-com:rowset" xmlns:z="#RowsetSchema">
//     <s:Schema id="RowsetSchema">
//       <s:ElementType name="row" content="eltOnly">
//         <s:AttributeType name="EventID" rs:number="1">
//           <s:datatype dt:type="int" dt:maxLength="4"/>
//         </s:AttributeType> ...
//       </s:ElementType>
//     </s:Schema>
//     <rs:data> <z:row EventID="1" Subject="..."/> ... </rs:data>
//   </xml>
//
// Elements are recognised by their namespace, whatever the prefixes. The
// columns come in the order of rs:number (document order when absent), each
// with its name and dt:type (on s:datatype or on the attribute type itself;
// "string" when none). A row attribute names its column; a missing
// attribute is Null. Rows inside rs:insert count as rows.
//
// Values by type:
//   string, char, uuid, anything unknown          text
//   boolean                                       true for "1", "-1",
//                                                 "true"; false for "0",
//                                                 "false" (case ignored)
//   ui1 i1 i2 ui2 int i4 ui4 i8 ui8               whole number (qint64)
//   r4 r8 float number fixed.14.4                 number (double; "." decimal)
//   dateTime dateTime.tz                          local date and time
//                                                 ("yyyy-mm-ddThh:mm:ss",
//                                                 fractions and any zone
//                                                 designator ignored: the
//                                                 agenda's times are wall-
//                                                 clock times)
//   date                                          date ("yyyy-mm-dd")
//   time time.tz                                  time of day ("hh:mm:ss")
//   bin.hex bin.base64                            bytes
//
// Anything else is refused with a clear message and no result: a document
// that is not XML or ends early, another root or a missing schema or data
// part, a row attribute no column names, a value its type cannot read,
// pending changes (rs:update, rs:delete), or nested recordsets.

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace cadrelle::webclient {

struct RecordsetColumn {
    QString name;
    QString type; // dt:type as written, lower case
};

struct PersistedRecordset {
    QList<RecordsetColumn> columns;
    QList<QVariantList> rows; // one value per column; an invalid QVariant is Null
};

std::optional<PersistedRecordset> readPersistedRecordset(const QByteArray& xml,
                                                         QString* error = nullptr);

} // namespace cadrelle::webclient
