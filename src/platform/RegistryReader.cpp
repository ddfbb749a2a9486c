/*
 * Answers ReadValue only for the current user's international key and its two names. Each answer
 * comes from the first of three sources that has a value: the environment, the local settings
 * file, then the program's QLocale. overridden() covers the first two and reports through its flag
 * whether either answered, so an empty override still wins over the locale. Any other hive, key or
 * name gives an empty string.
 */
#include "RegistryReader.h"

#include "AppEnvironment.h"

#include <QHash>
#include <QLocale>
#include <QSettings>

namespace {

// Accepts the key with either kind of slash and in any case, because forward slashes become
// backslashes before the comparison: "control panel/international" matches.
bool sameKey(const QString& key)
{
    QString k = key;
    k.replace('/', '\\');
    return k.compare(QStringLiteral("Control Panel\\International"), Qt::CaseInsensitive) == 0;
}

// Value from the environment, then from the local settings. *found tells whether either gave one.
QString overridden(const char* variable, const QString& setting, bool* found)
{
    // A set variable counts even when it is empty, so setting it to "" forces an empty value past
    // the settings file and the locale.
    if (qEnvironmentVariableIsSet(variable)) {
        *found = true;
        return qEnvironmentVariable(variable);
    }
    QSettings local(env().localSettingsFile(), QSettings::IniFormat);
    // Local settings sit under the Settings group, for example "Settings/sShortDate".
    const QString key = "Settings/" + setting;
    if (local.contains(key)) {
        *found = true;
        return local.value(key).toString();
    }
    *found = false;
    return QString();
}

} // namespace

QString RegistryReader::LocaleNumber(const QString& localeName)
{
    // Primary language in the low ten bits, sub-language above them.
    static const QHash<QString, int> numbers = {
        {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
        {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en_SG", 0x4809}, {"de_DE", 0x0407},
        {"fr_FR", 0x040C}, {"it_IT", 0x0410}, {"es_ES", 0x0C0A}, {"nl_NL", 0x0413}, {"ja_JP", 0x0411},
        {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"ko_KR", 0x0412}, {"el_GR", 0x0408}, {"vi_VN", 0x042A}};
    const auto it = numbers.find(localeName);
    if (it == numbers.end()) return QString();
    // Written in hexadecimal, zero-padded to eight digits and upper-cased: a number 0x1F would
    // give "0000001F".
    return QStringLiteral("%1").arg(it.value(), 8, 16, QLatin1Char('0')).toUpper();
}

QString RegistryReader::ReadValue(qint64 hive, const QString& key, const QString& name)
{
    // The hive and the key are checked before the name, so a known name under another key or hive
    // still reads as empty.
    if (hive != CurrentUser || !sameKey(key)) return QString();
    bool found = false;
    if (name.compare("sShortDate", Qt::CaseInsensitive) == 0) {
        QString v = overridden("QUORVEL_SHORTDATE", "sShortDate", &found);
        return found ? v : QLocale().dateFormat(QLocale::ShortFormat); // the program's own locale
    }
    if (name.compare("Locale", Qt::CaseInsensitive) == 0) {
        QString v = overridden("QUORVEL_LOCALE", "Locale", &found);
        // A locale missing from LocaleNumber's table yields "" here, with no fallback number.
        return found ? v : LocaleNumber(QLocale().name());
    }
    return QString();
}
