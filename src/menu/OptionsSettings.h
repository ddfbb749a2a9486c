#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class AppEnvironment;

// The preferences of the application settings screen and where each is kept: the fonts, printer,
// envelope window, report colours and start-up choice on this computer (local settings); the
// logo, the audit flags and the duplicate tolerances in the data file (database settings).
class OptionsSettings {
public:
    struct FontSize {
        QString caption;
        int code;
    };
    struct Font {
        QString name;
        double size = 8;
        bool bold = false;
        bool italic = false;
    };

    // "Tiny" 708 ... "Huge" 1209, "Custom ..." 0.
    static const QList<FontSize>& FontSizes();
    // Index of the entry with that code, -1 when none.
    static int FontSizeIndex(int code);
    static int InterfaceSize(int code) { return code % 100; }
    static int GridSize(int code);
    // The Verdana fonts a preset code gives: [0] interface, [1] grid.
    static Font PresetFont(int code, int holder);
    // A font menu caption: tag, " (", size, "pt, ", face, ")".
    static QString FontCaption(const QString& tag, int size, const QString& face);

    static QStringList PrinterEntries();   // codes 0 and 1
    static QStringList EnvelopeEntries();
    // Index of the envelope entry matching text without regard to case, -1 when none.
    static int EnvelopeIndex(const QString& text);

    // Colours in the program's 32-bit form (red the low byte) and their "#RRGGBB" text.
    static QString ColourText(quint32 colour);
    static quint32 ColourFromText(const QString& text);

    // A number as stored: the leading number of text, written plainly ("7", "2.5", "0").
    static QString PlainNumber(const QString& text);

    // Font keys: tag ("Default" or "Grid") and property word.
    static QStringList FontTags();

    // ---- values as the screen edits them ----
    int fontSetting = -1;       // code of the chosen size, -1 when no entry is selected
    int printColour = -1;       // 0 or 1, -1 when none
    QString envelope;           // entry text as shown ("" when none)
    QString reportColour = QStringLiteral("#000000");
    QString logoImage;
    bool audit[3] = {false, false, false}; // transactions, invoices, payments
    QString similarDateRange;
    QString similarAmountRange;
    bool startupTimesheet = false;
    bool mdEnabled = false;
    QString mdIncomingFile;
    QString mdOutgoingFile;
    Font fonts[2];              // [0] "Default", [1] "Grid"

    void Load(AppEnvironment& env);
    // Writes every value. The "MD_" keys only in the medical edition. A list without a selection
    // keeps its stored value.
    void Save(AppEnvironment& env, bool medicalEdition) const;
};
