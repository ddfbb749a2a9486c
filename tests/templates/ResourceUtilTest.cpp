#include "ResourceError.h"
#include "ResourceUtil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// Every name the library must hold. ResourceNames must give exactly these names, in sorted order,
// including the image and the style sheets.
const QStringList& allResourceNames()
{
    static const QStringList names = {
        "ACCOUNTLIST", "AGEDSUMMARY", "AUDIT", "BALANCESHEET", "BANKSTATEMENT", "BANKSUMMARY", "BAS",
        "BASCALCULATIONS", "BUDGET", "CASHBOOK", "CHEQUE", "CHEQUEBATCH", "DAYBOOK", "DEPRECIATION",
        "DEPRECIATIONSHEET", "GENERALLEDGER", "IAS", "INVOICE", "LOAN", "MEDICALBILLING", "MEDICALINVOICE",
        "MEDICALINVOICELIST", "MEDICALSCHEDULE", "OVERDUESUMMARY", "PAYMENTSUMMARY", "PROFITLOSS", "QUOTE",
        "STATEMENT", "TAXREPORT", "TRIALBALANCE", "TRIALBALANCESUMMARY", "WAGES", "_NODATA", "_INFORMATION.GIF",
        "_COMMON-C.CSS", "_COMMON-BW.CSS", "_TAX-C.CSS", "_TAX-BW.CSS"};
    return names;
}

// Collects what ResourceURI reports instead of showing a message box.
class ReportedErrors
{
public:
    // Installs a reporter that records each title and text. The lambda captures this, so the
    // object must outlive every ResourceURI call made while it is installed, which holds here
    // because each test keeps it on its own stack.
    ReportedErrors()
    {
        ResourceUtil::SetErrorReporter([this](const QString& title, const QString& text) {
            titles.append(title);
            texts.append(text);
        });
    }
    // Also clears the install folder override. A test that calls OverrideAppPath must therefore
    // hold a ReportedErrors, or the override stays in place for later tests.
    ~ReportedErrors()
    {
        ResourceUtil::SetErrorReporter({});
        ResourceUtil::OverrideAppPath(std::nullopt);
    }
    QStringList titles;
    QStringList texts;
};

TEST(ResourceUtil, EveryResourceResolvesThroughItsAddress)
{
    ResourceUtil util;
    ReportedErrors errors;
    for (const QString& name : allResourceNames()) {
        const QVariant uri = util.ResourceURI(RT_HTML, name);
        ASSERT_TRUE(uri.isValid()) << name.toStdString();
        bool ok = false;
        const QByteArray bytes = ResourceUtil::Load(uri.toString(), &ok);
        EXPECT_TRUE(ok) << name.toStdString();
        EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    }
    // Resolving any listed name reports nothing.
    EXPECT_TRUE(errors.texts.isEmpty());

    QStringList expected = allResourceNames();
    expected.sort();
    // ResourceNames is compared against the sorted list, so it must return its names already
    // sorted.
    EXPECT_EQ(ResourceUtil::ResourceNames(), expected);
}

TEST(ResourceUtil, AddressIsTheLowerCasedInstallFolderBinLibraryAndName)
{
    ResourceUtil util;
    QDir appDir(QCoreApplication::applicationDirPath());
    ASSERT_TRUE(appDir.cdUp());
    // The install folder is the parent of the application's folder. The whole expected address is
    // lower-cased before it is compared.
    const QString expected = QStringLiteral("res://") + appDir.absolutePath() + QStringLiteral("/bin/libResource.so/INVOICE");
    EXPECT_EQ(util.ResourceURI(RT_HTML, QStringLiteral("INVOICE")).toString(), expected.toLower());
    EXPECT_EQ(ResourceUtil::LibraryFileName(), "libResource.so");
    // AppPath ends in a slash, so the address rule can append "bin" directly after it.
    EXPECT_TRUE(ResourceUtil::AppPath().endsWith(QLatin1Char('/')));
}

TEST(ResourceUtil, KindOfResourceDoesNotEnterTheAddress)
{
    ResourceUtil util;
    const QString css = QStringLiteral("_COMMON-C.CSS");
    // RT_CSS, RT_GIF and RT_HTML all give the same address for the same name.
    EXPECT_EQ(util.ResourceURI(RT_CSS, css), util.ResourceURI(RT_HTML, css));
    EXPECT_EQ(util.ResourceURI(RT_GIF, css), util.ResourceURI(RT_HTML, css));
}

TEST(ResourceUtil, AddressRuleLowerCasesEverything)
{
    // The separator passed in goes between the folder parts, bin and the library file, but the
    // name always follows a "/". Every part is lower-cased, the drive letter included.
    EXPECT_EQ(ResourceUtil::ComposeURI(QStringLiteral("C:\\Program Files\\Q\\"), QStringLiteral("Resource.dll"),
                                       QStringLiteral("INVOICE"), QLatin1Char('\\')),
              "res://c:\\program files\\q\\bin\\resource.dll/invoice");
    EXPECT_EQ(ResourceUtil::ComposeURI(QStringLiteral("/Opt/Quorvel/"), QStringLiteral("libResource.so"),
                                       QStringLiteral("_TAX-BW.CSS"), QLatin1Char('/')),
              "res:///opt/quorvel/bin/libresource.so/_tax-bw.css");
}

// Resolving does not check that the name exists and reports nothing. Only Load fails, giving empty
// bytes and ok set to false.
TEST(ResourceUtil, UnknownNameGivesAnAddressThatFailsOnlyWhenLoaded)
{
    ResourceUtil util;
    ReportedErrors errors;
    const QVariant uri = util.ResourceURI(RT_HTML, QStringLiteral("NOSUCHREPORT"));
    ASSERT_TRUE(uri.isValid());
    EXPECT_TRUE(uri.toString().endsWith(QLatin1String("/bin/libresource.so/nosuchreport")));
    EXPECT_TRUE(errors.texts.isEmpty());
    // ok starts as true, so its being false afterwards shows that Load wrote it.
    bool ok = true;
    EXPECT_TRUE(ResourceUtil::Load(uri.toString(), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(ResourceUtil, LoadRefusesAddressesThatAreNotThisLibrarys)
{
    ResourceUtil util;
    const QString good = util.ResourceURI(RT_HTML, QStringLiteral("INVOICE")).toString();
    struct Case {
        const char* why;
        QString uri;
    };
    // Each case changes one part of a good address. They swap the library file, add a folder
    // before the path, drop the six-character scheme, add a path after the name, give an empty
    // string, or end at the last slash with no name.
    const Case cases[] = {
        {"another library", QString(good).replace(QLatin1String("libresource.so"), QLatin1String("libother.so"))},
        {"another folder", QString(good).replace(QLatin1String("res://"), QLatin1String("res:///elsewhere"))},
        {"no scheme", good.mid(6)},
        {"a path below the name", good + QStringLiteral("/../cashbook")},
        {"nothing", QString()},
        {"empty name", good.left(good.lastIndexOf(QLatin1Char('/')) + 1)},
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_TRUE(ResourceUtil::Load(c.uri, &ok).isEmpty()) << c.why;
        EXPECT_FALSE(ok) << c.why;
    }
    // The address is read without regard to case.
    bool ok = false;
    // Everything but the scheme is upper-cased, and Load still finds the resource.
    EXPECT_FALSE(ResourceUtil::Load(good.toUpper().replace(QLatin1String("RES://"), QLatin1String("res://")), &ok)
                     .isEmpty());
    EXPECT_TRUE(ok);
}

TEST(ResourceUtil, AddressFollowsTheInstallFolder)
{
    ResourceUtil util;
    ReportedErrors errors;
    // The overriding folder is given in mixed case, and the address comes out lower-cased. Load
    // checks against the same overridden folder, so it still finds the resource. The destructor of
    // errors undoes the override.
    ResourceUtil::OverrideAppPath(QStringLiteral("/opt/Quorvel/"));
    const QString uri = util.ResourceURI(RT_HTML, QStringLiteral("INVOICE")).toString();
    EXPECT_EQ(uri, "res:///opt/quorvel/bin/libresource.so/invoice");
    EXPECT_FALSE(ResourceUtil::Load(uri).isEmpty());
    EXPECT_TRUE(errors.texts.isEmpty());
}

TEST(ResourceUtil, MissingInstallFolderIsReportedAndGivesAnEmptyValue)
{
    ResourceUtil util;
    ReportedErrors errors;
    // An empty install folder makes ResourceURI return an invalid QVariant and make exactly one
    // report.
    ResourceUtil::OverrideAppPath(QString());
    EXPECT_FALSE(util.ResourceURI(RT_HTML, QStringLiteral("INVOICE")).isValid());
    ASSERT_EQ(errors.texts.size(), 1);
    EXPECT_EQ(errors.titles.first(), "Quorvel");
    EXPECT_EQ(errors.texts.first(),
              "Error 76 in ResourceUtil::ResourceURI()\r\n\r\nThe installation folder is not known.");
    // Without a folder no address can be resolved either.
    EXPECT_TRUE(ResourceUtil::Load(QStringLiteral("res:///bin/libresource.so/invoice")).isEmpty());
}

TEST(ResourceUtil, InformationImageIsARealGif)
{
    // LoadByName reads the bytes without composing an address first.
    const QByteArray bytes = ResourceUtil::LoadByName(QStringLiteral("_INFORMATION.GIF"));
    // The GIF header is checked before decoding, so that a failure to decode is not mistaken for a
    // wrong resource.
    ASSERT_TRUE(bytes.startsWith("GIF87a"));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "gif");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(32, 32));
    // A white "i" on a blue disc, on white.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(15, 18), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(6, 16), QColor(0, 102, 153));
}

TEST(ResourceUtil, StyleSheetsCarryTheirColours)
{
    struct Case {
        const char* name;
        QStringList rules;
    };
    // Each rule is checked as a substring. Rules that end before their closing brace only fix how
    // the rule begins, so other properties may follow them.
    const Case cases[] = {
        {"_COMMON-C.CSS",
         {".BusinessName { color: #006699;", ".NegativeHighlight { color: #ff0000 }",
          ".PositiveHighlight { color: #0000ff }", ".TableCaption, .TableFooter { color: white; background-color: black }",
          "BODY { color: #000000; font-family: Verdana, Helvetica, sans; font-weight: normal; font-size: 9pt }"}},
        {"_COMMON-BW.CSS",
         {".BusinessName { color: #000000;", ".NegativeHighlight { color: #000000 }",
          ".TableCaption, .TableFooter { color: white; background-color: black }"}},
        {"_TAX-C.CSS",
         {"TD { font-family: Arial, Helvetica, sans-serif; font-size: 8pt; color: #FF0000",
          ".tax { background-color: #FFCC99; border: 1px solid #FF0000 }", ".highlight { background-color: #FEBC88 }",
          ".border { background-color: #FF0000 }"}},
        {"_TAX-BW.CSS",
         {"TD { font-family: Arial, Helvetica, sans-serif; font-size: 8pt; color: #000000",
          ".tax { background-color: #EFEFEF; border: 1px solid #000000 }", ".highlight { background-color: #DDDDDD }",
          ".border { background-color: #000000 }"}},
    };
    for (const Case& c : cases) {
        const QString css = QString::fromUtf8(ResourceUtil::LoadByName(QLatin1String(c.name)));
        for (const QString& rule : c.rules)
            EXPECT_TRUE(css.contains(rule)) << c.name << ": " << rule.toStdString();
    }
}

TEST(ResourceUtil, ResourceStringRaisesResourceNotFoundForEveryId)
{
    ResourceUtil util;
    // The ids tried include zero and a negative number, and every one throws ResourceNotFound,
    // whatever value is passed for the arguments.
    for (int id : {int(IDS_first), 0, 101, -1}) {
        try {
            util.ResourceString(static_cast<EStringResource>(id), {QStringLiteral("x")});
            ADD_FAILURE() << "no error for " << id;
        } catch (const ResourceError& e) {
            EXPECT_EQ(e.number(), ResourceError::ResourceNotFound);
            // The id is put into the message as a number, so -1 gives "Resource with identifier
            // '-1' not found".
            EXPECT_EQ(e.description(), QStringLiteral("Resource with identifier '%1' not found").arg(id));
        }
    }
}

} // namespace
