/*
 * Holds the values that the settings screen edits, and moves them to and from the settings store
 * through AppEnvironment. Load reads each key, checks list values against the fixed entry tables
 * (font sizes, printer choices, envelope positions) and puts them into the public fields. Save
 * writes them back. The static helpers convert between stored text and screen values: font size
 * codes, colour text, plain numbers and font captions. Save writes in the text forms that Load
 * reads back: "1"/"0" flags, "True"/"False" styles, lower-case envelope text and "#RRGGBB"
 * colours.
 */
#include "menu/OptionsSettings.h"

#include "platform/AppEnvironment.h"
#include "platform/Vb.h"

#include <QStringList>
#include <cmath>

namespace {

// The order matches the audit[] fields, so index i reads and writes the same flag in Load and
// Save.
const char* const kAuditKeys[3] = {"AuditTransactions", "AuditInvoices", "AuditPayments"};

// Written for keys that Load reads back with vb::Val(...) != 0.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
// Written for the font style keys, which Load treats as set only when the text is "True" in any
// case.
QString truth(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// Built once on first call. The "Custom ..." entry has code 0, so InterfaceSize and GridSize both
// give 0 for it.
const QList<OptionsSettings::FontSize>& OptionsSettings::FontSizes()
{
    static const QList<FontSize> sizes{{QStringLiteral("Tiny"), 708},   {QStringLiteral("Small"), 808},
                                       {QStringLiteral("Medium"), 909}, {QStringLiteral("Large"), 1009},
                                       {QStringLiteral("Huge"), 1209},  {QStringLiteral("Custom ..."), 0}};
    return sizes;
}

// Linear search that returns the first entry with that code. For example, 909 gives 2 and 0 gives
// 5.
int OptionsSettings::FontSizeIndex(int code)
{
    const QList<FontSize>& sizes = FontSizes();
    for (int i = 0; i < sizes.size(); ++i)
        if (sizes[i].code == code) return i;
    return -1;
}

// Rounds hundredths to the nearest whole number: 708 gives 7.08 and then 7, and 1209 gives 12.
int OptionsSettings::GridSize(int code) { return int(std::lround(code / 100.0)); }

OptionsSettings::Font OptionsSettings::PresetFont(int code, int holder)
{
    Font f;
    f.name = QStringLiteral("Verdana");
    // holder 0 takes code % 100 (708 gives 8), and any other holder takes the rounded hundreds
    // (708 gives 7).
    f.size = holder == 0 ? InterfaceSize(code) : GridSize(code);
    return f;
}

// For example, ("Grid", 7, "Verdana") gives "Grid (7pt, Verdana)".
QString OptionsSettings::FontCaption(const QString& tag, int size, const QString& face)
{
    return tag + QStringLiteral(" (") + QString::number(size) + QStringLiteral("pt, ") + face + QStringLiteral(")");
}

// The position of each entry is the printColour value it stands for.
QStringList OptionsSettings::PrinterEntries() { return {QStringLiteral("Black and white"), QStringLiteral("Colour")}; }

QStringList OptionsSettings::EnvelopeEntries()
{
    return {QStringLiteral("A5, Left"), QStringLiteral("A5, Center"), QStringLiteral("A5, Right"),
            QStringLiteral("A4, Left"), QStringLiteral("A4, Center"), QStringLiteral("A4, Right")};
}

// Returns the first match, so a stored "a4, center" gives index 4.
int OptionsSettings::EnvelopeIndex(const QString& text)
{
    const QStringList entries = EnvelopeEntries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString OptionsSettings::ColourText(quint32 colour)
{
    // Each byte is masked to its low 8 bits and written as two upper-case, zero-padded hex digits,
    // with the low byte first. For example, 0x00FF8040 gives "#4080FF".
    const auto hex = [](quint32 byte) { return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QChar('0')).toUpper(); };
    return QStringLiteral("#") + hex(colour) + hex(colour >> 8) + hex(colour >> 16);
}

quint32 OptionsSettings::ColourFromText(const QString& text)
{
    // Reads the two characters at from. Text that is too short or not hex gives 0 for that byte.
    const auto part = [&](int from) -> quint32 {
        bool ok = false;
        const quint32 v = text.mid(from, 2).toUInt(&ok, 16);
        return ok ? v : 0;
    };
    // Skips the "#" and puts the first pair in the low byte. For example, "#4080FF" gives 0x40 |
    // 0x80<<8 | 0xFF<<16 = 0xFF8040.
    return part(1) | (part(3) << 8) | (part(5) << 16);
}

// 'g' with 15 significant digits drops trailing zeros: 7.0 gives "7" and 2.5 gives "2.5".
QString OptionsSettings::PlainNumber(const QString& text) { return QString::number(vb::Val(text), 'g', 15); }

// Key prefixes: "Default" + "FontName" forms "DefaultFontName", and so on. Index 0 and 1 match
// fonts[0] and fonts[1].
QStringList OptionsSettings::FontTags() { return {QStringLiteral("Default"), QStringLiteral("Grid")}; }

void OptionsSettings::Load(AppEnvironment& env)
{
    const int print = int(vb::Val(env.GetLocalSetting(QStringLiteral("PrintColour"), true)));
    // Any stored number other than 0 or 1 leaves the printer list without a selection.
    printColour = (print == 0 || print == 1) ? print : -1;
    const int code = int(vb::Val(env.GetLocalSetting(QStringLiteral("FontSetting"), true)));
    // Keeps the code itself, not its index, and only when the FontSizes table lists it.
    fontSetting = FontSizeIndex(code) >= 0 ? code : -1;
    const int envelopeIndex = EnvelopeIndex(env.GetLocalSetting(QStringLiteral("EnvelopeWindowPos"), true));
    // Stores the table's own spelling, so the lower-case text that Save writes shows in its
    // original case.
    envelope = envelopeIndex >= 0 ? EnvelopeEntries()[envelopeIndex] : QString();
    for (int i = 0; i < 3; ++i) audit[i] = vb::Val(env.GetSetting(QString::fromLatin1(kAuditKeys[i]))) != 0;
    startupTimesheet = vb::Val(env.GetLocalSetting(QStringLiteral("StartupTimesheet"), true)) != 0;
    mdEnabled = vb::Val(env.GetLocalSetting(QStringLiteral("MD_Enabled"), true)) != 0;
    mdIncomingFile = env.GetLocalSetting(QStringLiteral("MD_IncomingFile"), true).trimmed();
    mdOutgoingFile = env.GetLocalSetting(QStringLiteral("MD_OutgoingFile"), true).trimmed();
    const QStringList tags = FontTags();
    for (int i = 0; i < 2; ++i) {
        Font& f = fonts[i];
        f.name = env.GetLocalSetting(tags[i] + QStringLiteral("FontName"), true);
        if (f.name.isEmpty()) f.name = QStringLiteral("Verdana");
        f.size = vb::Val(env.GetLocalSetting(tags[i] + QStringLiteral("FontSize"), true));
        // A size of zero or below falls back to 8, matching the Font default.
        if (f.size <= 0) f.size = 8;
        f.bold = env.GetLocalSetting(tags[i] + QStringLiteral("FontBold"), true).compare("True", Qt::CaseInsensitive) == 0;
        f.italic =
            env.GetLocalSetting(tags[i] + QStringLiteral("FontItalic"), true).compare("True", Qt::CaseInsensitive) == 0;
    }
    logoImage = env.GetSetting(QStringLiteral("LogoImage"));
    // A round trip through the numeric form gives the colour text one fixed form. Malformed pairs
    // become "00".
    reportColour = ColourText(ColourFromText(env.GetLocalSetting(QStringLiteral("ReportColourScheme"), true)));
    // The tolerances are kept as text in plain number form, so the screen shows "7" rather than
    // what was stored.
    similarDateRange = PlainNumber(env.GetSetting(QStringLiteral("SimilarDateRange")));
    similarAmountRange = PlainNumber(env.GetSetting(QStringLiteral("SimilarAmountRange")));
}

void OptionsSettings::Save(AppEnvironment& env, bool medicalEdition) const
{
    // Normalised again, so whatever the screen holds is stored in plain number form.
    env.SaveSetting(QStringLiteral("SimilarDateRange"), PlainNumber(similarDateRange));
    env.SaveSetting(QStringLiteral("SimilarAmountRange"), PlainNumber(similarAmountRange));
    // -1 (no selection) skips the write and keeps the stored value. The same holds for fontSetting
    // below.
    if (printColour >= 0) env.SaveLocalSetting(QStringLiteral("PrintColour"), QString::number(printColour));
    if (fontSetting >= 0) env.SaveLocalSetting(QStringLiteral("FontSetting"), QString::number(fontSetting));
    // Written in lower case, and written even when empty. Load matches it case-insensitively.
    env.SaveLocalSetting(QStringLiteral("EnvelopeWindowPos"), envelope.toLower());
    for (int i = 0; i < 3; ++i) env.SaveSetting(QString::fromLatin1(kAuditKeys[i]), flag(audit[i]));
    env.SaveLocalSetting(QStringLiteral("StartupTimesheet"), flag(startupTimesheet));
    env.SaveSetting(QStringLiteral("LogoImage"), logoImage);
    // Outside the medical edition the "MD_" keys are not written at all, so their stored values
    // stay as they were.
    if (medicalEdition) {
        env.SaveLocalSetting(QStringLiteral("MD_Enabled"), flag(mdEnabled));
        // A trailing space is appended. Load trims it off again.
        env.SaveLocalSetting(QStringLiteral("MD_IncomingFile"), mdIncomingFile + QStringLiteral(" "));
        env.SaveLocalSetting(QStringLiteral("MD_OutgoingFile"), mdOutgoingFile + QStringLiteral(" "));
    }
    env.SaveLocalSetting(QStringLiteral("ReportColourScheme"), reportColour);
    const QStringList tags = FontTags();
    for (int i = 0; i < 2; ++i) {
        env.SaveLocalSetting(tags[i] + QStringLiteral("FontName"), fonts[i].name);
        // 'g' with 15 digits writes 8 as "8" and 8.5 as "8.5", which vb::Val in Load reads back.
        env.SaveLocalSetting(tags[i] + QStringLiteral("FontSize"), QString::number(fonts[i].size, 'g', 15));
        env.SaveLocalSetting(tags[i] + QStringLiteral("FontBold"), truth(fonts[i].bold));
        env.SaveLocalSetting(tags[i] + QStringLiteral("FontItalic"), truth(fonts[i].italic));
    }
}
