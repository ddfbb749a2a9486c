#pragma once

#include <QString>

// The per-user regional values the start-up reads: the short date format ("sShortDate") and the
// locale identifier ("Locale") of the key "Control Panel\International" of the current user.
// Their source, first found wins:
//   1. the environment variables QUORVEL_SHORTDATE and QUORVEL_LOCALE (set, even to "", they count);
//   2. the local settings "sShortDate" and "Locale" (present, even empty, they count);
//   3. the user's locale: its short date format in Qt's letters (d, dd, M, MM, yy, yyyy), and its
//      four-byte locale number as eight upper-case hexadecimal digits ("00000C09" for English
//      (Australia)), or "" when the locale has none known here.
// A value this reader does not know reads as "".
class RegistryReader {
public:
    static constexpr qint64 CurrentUser = 0x80000001LL;

    virtual ~RegistryReader() = default;
    virtual QString ReadValue(qint64 hive, const QString& key, const QString& name);

    // The locale number of a locale name such as "en_AU", as ReadValue gives it ("" when unknown).
    static QString LocaleNumber(const QString& localeName);
};
