#pragma once
// The booking rules of Config.mdb held in memory for the rule lookup, which
// runs for every painted cell of the calendar: a lookup is then a few
// comparisons instead of a query that locks and reads the shared file.
//
// The rules are compared as the lookup's statement compares the stored
// values (slotRuleQuery): a Null column matches nothing; a text stored in a
// date or number column sorts above every number, as in SQLite; the newest
// rule (highest Compteur) wins.
//
// What is held stands until the file changes: a write through the settings
// database's own connection shows in changesMade() at once; a write by
// another connection (another workstation, a settings form with its own)
// shows in the file's change counter (dataVersion), looked at by refresh().

#include "platform/jet/Database.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace cadrelle::foundation {

class SlotRuleSnapshot {
  public:
    // A rule's columns: those the lookup compares, as numbers (Null: NaN,
    // a text: +infinity), and those it gives back, as it reads them.
    struct Rule {
        double dateFrom = 0, dateTo = 0, timeFrom = 0, timeTo = 0, week = 0;
        std::int16_t praticienNumero = 0;
        QString praticien;
        std::int16_t typeRV = 0;
        QString typeText;
        std::int32_t typeColor = 0;
    };

    // True when rules were read and the file has not changed since, as far
    // as is known (this connection's writes, the last refresh()).
    bool holds(const jet::Database& db) const;
    // Reads every rule in one statement; throws jet::JetError as the
    // statement does (the rules held before are then dropped).
    void read(jet::Database& db);
    // Looks at the file's change counter without waiting: when the file
    // has changed since the read (through any connection), the rules are
    // dropped (read again by the next lookup) and true comes back. A file
    // held by another workstation right now, or unreadable, changes nothing
    // (false); so does a snapshot not read yet.
    bool refresh(jet::Database& db);

    // The newest rule of weekday (1 Sunday ... 7 Saturday) that covers the
    // OLE date and time and the week parity; null when none does.
    const Rule* find(double date, double time, int parity, int weekday) const;

  private:
    bool read_ = false;
    qint64 dataVersion_ = 0;
    qint64 changesMade_ = 0;
    // The rules of each weekday, newest first (index 1 to 7).
    std::array<std::vector<Rule>, 8> byDay_;
};

} // namespace cadrelle::foundation
