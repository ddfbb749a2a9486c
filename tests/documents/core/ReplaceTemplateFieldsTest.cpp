/*
 * Checks ReplaceTemplateFields token by token against a client, a date value, and a context of
 * business name, operator and today's date. It also checks that month names stay English whatever
 * the default locale, and how ReadTemplateClient and ReadTemplateContext fill those inputs from
 * the data file and settings. The last test checks that the seeded opening text, and an upgraded
 * older one, drop the attention line when the contact has no names.
 */
#include "DataFileFixture.h"

#include "documents/ReplaceTemplateFields.h"
#include "startup/modUpgrade.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QLocale>

namespace {

TemplateClient fullClient()
{
    // Every field is filled so each case can blank only the field it is about.
    TemplateClient c;
    c.Name = "Harbour Plumbing";
    c.Address = "1 Long St";
    c.Suburb = "Balmain";
    c.Postcode = "2041";
    c.State = "NSW";
    c.Phone = "02 9555 1234";
    c.Email = "office@harbour.example";
    c.Contact = "Mr Tom Reed";
    return c;
}

} // namespace

TEST(ReplaceTemplateFieldsTest, EachTokenInTurn)
{
    const TemplateContext ctx{"Quorvel Pty Ltd Trading Details", "Tester", QDate(2026, 5, 4)};
    TemplateClient bare = fullClient();
    bare.Phone.clear();
    bare.Postcode.clear();
    // A contact of spaces only counts as blank.
    bare.Contact = "  ";
    TemplateClient escaped = fullClient();
    escaped.Name = "A & B <Co>";
    TemplateClient sneaky = fullClient();
    sneaky.Name = "{BUSINESS_NAME} {DATE}";
    // With no client at all, every client token becomes empty.
    const std::optional<TemplateClient> none;

    // Date text is read day first, a QDate is taken as it is, and text that is no date gives the
    // context's today. Tokens match only in capitals. The address puts <br> after the street, then
    // suburb, postcode and state with spaces, so an empty postcode leaves two spaces. Phone and
    // contact take their labels only when they have a value, fax and mobile stay empty for this
    // client, and CRLF becomes <br>.
    const struct {
        const char* text;
        std::optional<TemplateClient> client;
        QVariant date;
        const char* expected;
    } cases[] = {
        {"", fullClient(), "05/03/2024", ""},
        {"No tokens at all.", fullClient(), "05/03/2024", "No tokens at all."},
        {"{DATE}", fullClient(), "05/03/2024", "5 March 2024"},
        {"{DATE}", fullClient(), QDate(2024, 12, 25), "25 December 2024"},
        {"{DATE}", fullClient(), "not a date", "4 May 2026"},
        {"{date} {Date}", fullClient(), "05/03/2024", "{date} {Date}"},
        {"{CLIENT_NAME}|{CLIENT_ADDRESS}", fullClient(), "", "Harbour Plumbing|1 Long St<br>Balmain 2041 NSW"},
        {"{CLIENT_PHONE}|{CLIENT_FAX}|{CLIENT_MOBILE}|{CLIENT_EMAIL}", fullClient(), "",
         "Phone: 02 9555 1234|||office@harbour.example"},
        {"{CONTACT_NAME}", fullClient(), "", "Att: Mr Tom Reed"},
        {"[{CLIENT_PHONE}] {CLIENT_ADDRESS} [{CONTACT_NAME}]", bare, "", "[] 1 Long St<br>Balmain  NSW []"}, // blank contact names: nothing
        {"{CLIENT_NAME}{CLIENT_ADDRESS}{CLIENT_PHONE}{CLIENT_FAX}{CLIENT_MOBILE}{CLIENT_EMAIL}{CONTACT_NAME}|{DATE}", none,
         "05/03/2024", "|5 March 2024"},
        {"{BUSINESS_NAME} by {OPERATOR_NAME}", none, "", "Quorvel Pty Ltd Trading Details by Tester"},
        {"{CLIENT_NAME}", escaped, "", "A &amp; B &lt;Co&gt;"},
        {"{CLIENT_NAME}", sneaky, "05/03/2024", "Quorvel Pty Ltd Trading Details {DATE}"},
        {"Line one\r\nLine two", none, "", "Line one<br>Line two"},
    };
    // A failure is labelled with the template text of its case.
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceTemplateFields(QString::fromUtf8(c.text), c.client, c.date, ctx), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(ReplaceTemplateFieldsTest, MonthNamesAreEnglishInAnyLocale)
{
    // The default locale is saved and put back before the check, so a failing check cannot leave
    // later tests running in German.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = ReplaceTemplateFields("{DATE}", std::nullopt, QDate(2024, 3, 5), {"", "", QDate(2026, 5, 4)});
    QLocale::setDefault(before);
    EXPECT_EQ(text, "5 March 2024");
}

using TemplateClientTest = DataFileFixture;

TEST_F(TemplateClientTest, TheClientRowAndTheBusinessName)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], ContactFirst, ContactLast) VALUES ('TOM1', 'O''Neil \"Tom\"', "
                   "'Tom', 'Reed')");
    const std::optional<TemplateClient> c = ReadTemplateClient(db(), "TOM1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Name, "O'Neil \"Tom\"");
    // The contact is the stored names joined with spaces, starting with one.
    EXPECT_EQ(c->Contact, " Tom Reed");
    EXPECT_EQ(c->Phone, "");
    // The placeholder code finds no row, so no client is returned.
    EXPECT_FALSE(ReadTemplateClient(db(), "[NEW]"));

    env().SaveSetting("BusinessName", "Harbour");
    env().SaveSetting("BusinessTrading", "Plumbing");
    env().SaveSetting("BusinessDetails", "ABN 1");
    // The business name joins the name, trading name and details with single spaces.
    EXPECT_EQ(ReadTemplateContext(db(), "Tester", QDate(2026, 5, 4)).BusinessName, "Harbour Plumbing ABN 1");
}

// The opening text a new data file holds, and an older file's after its upgrade: the contact on an
// attention line when the client has one, nothing (no "Dear ,") when the contact's names are blank.
TEST_F(TemplateClientTest, TheSeededOpeningTextNamesOnlyAContactThereIs)
{
    const auto opening = [this] {
        return Db::scalar(db(), "SELECT [Template] FROM UTemplates WHERE [Type] = 'PreQuote'").toString();
    };
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Address, ContactFirst, ContactLast) VALUES "
                   "('TOM1', 'Harbour Plumbing', '1 Long St', 'Tom', 'Reed'), ('NOBODY', 'Quiet Pty Ltd', '2 Short St', NULL, NULL)");
    const TemplateContext ctx{"Quorvel", "Tester", QDate(2026, 5, 4)};
    const QString withContact = ReplaceTemplateFields(opening(), ReadTemplateClient(db(), "TOM1"), "05/03/2024", ctx);
    const QString without = ReplaceTemplateFields(opening(), ReadTemplateClient(db(), "NOBODY"), "05/03/2024", ctx);
    // When the contact has names, they go on an attention line ahead of the thanks.
    EXPECT_TRUE(withContact.contains("1 Long St<br>  <br>Att:  Tom Reed<br><br>Thank you")) << withContact.toStdString();
    EXPECT_FALSE(without.contains("Att:")) << without.toStdString();
    EXPECT_FALSE(without.contains("Dear")) << without.toStdString();
    EXPECT_FALSE(without.contains(" ,"));

    // A file with the text first given gets the new one; a text of the user's own stays.
    const QString seeded = opening();
    const QString old = "{DATE}<br><br>{CLIENT_NAME}<br>{CLIENT_ADDRESS}<br><br>Dear {CONTACT_NAME},<br><br>Thank you for the "
                        "opportunity to quote. We are pleased to submit the following quotation.";
    // Each pair holds a stored text and the text expected after the upgrade. The text first seeded
    // is replaced, and the user's own text is kept.
    for (const auto& [stored, upgraded] : {std::pair{old, seeded}, std::pair{QString("Dear {CONTACT_NAME}, hello"), QString("Dear {CONTACT_NAME}, hello")}}) {
        Db::exec(db(), "UPDATE UTemplates SET [Template] = ? WHERE [Type] = 'PreQuote'", {stored});
        env().SaveSetting("VersionRevision", "154");
        // The upgrade must report success before the stored text is compared.
        ASSERT_TRUE(modUpgrade::UpgradeDataFile(nullptr, true));
        EXPECT_EQ(opening(), upgraded);
    }
}
