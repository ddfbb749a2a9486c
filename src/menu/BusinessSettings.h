#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class AppEnvironment;

// The description of the business kept for the data file: the twenty text fields of the
// business settings screen (by index, as the screen numbers its boxes), the four lists, and the
// effect of the business type on the chart of accounts.
class BusinessSettings {
public:
    enum class Conversion {
        Trimmed,  // the names: trimmed text
        Lines,    // line breaks stored as "<br>"
        Rate      // per cent on screen, a fraction stored
    };
    struct Field {
        int index;
        QString label;
        QString key;
        bool local; // kept on this computer (and, for the names, in the data file as well)
        Conversion conversion;
        bool multiLine;
    };
    static constexpr int FieldCount = 20;

    // Every field, by index 0 to 19.
    static const QList<Field>& Fields();

    // Text as shown from text as stored, and back.
    static QString ShownText(Conversion conversion, const QString& stored);
    static QString StoredText(Conversion conversion, const QString& shown);

    static QStringList BusinessTypes();
    static QStringList AccountingModels();
    static QStringList ReportingChoices();

    // Describes the retained-earnings account and shows or hides the drawings account for the
    // business type. Raises DbError.
    static void ApplyBusinessType(QSqlDatabase db, const QString& businessType);

    QString fields[FieldCount];
    QString businessType, accountingModel, basReporting, iasReporting;
    // The medical practice's bulk-bill payers: the client codes of the Medicare and the veterans'
    // affairs invoices ("MedicareClient", "RepatClient"), written only when medical is set.
    bool medical = false;
    QString medicareClient, repatClient;

    // Why the payer codes cannot be stored (a code no client has); empty when they can. Raises DbError.
    QString PayerRefusal(QSqlDatabase db) const;

    // The names show the data file's own, or the copy kept on this computer when the file has none.
    void Load(AppEnvironment& env);
    // Writes every field and list and the account changes of the business type; the database
    // writes go together or not at all. The names are written to the data file as well, so
    // reports and exports show them. The payer codes are checked again inside the transaction; a
    // refusal raises AppError with its text and writes nothing. Raises DbError.
    void Save(AppEnvironment& env) const;
};
