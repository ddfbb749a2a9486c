/*
 * Edits three path settings in a dialog. The constructor builds the form and fills each box from
 * an INI settings store, using the stored value or its default. OK writes the boxes back and
 * syncs, Use Defaults fills in the defaults and then clicks OK, and Cancel rejects and runs
 * endProgram. The store is opened lazily by settings(), and the dialog owns it and deletes it on
 * destruction.
 */
#include "frmConfig.h"
#include "platform/widgets/HelpWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const char* const kApplication = "Quorvel Business Software";
const char* const kSection = "Files";
} // namespace

frmConfig::frmConfig(QWidget* parent, const QString& settingsFile) : QDialog(parent), m_settingsFile(settingsFile)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("getting-started.html"), QStringLiteral("login"));
    setObjectName("frmConfig");
    setWindowTitle(QStringLiteral(" Database Configuration"));
    // The default action for Cancel quits the application's event loop; the public member can be
    // replaced before the dialog is shown.
    endProgram = [] { QCoreApplication::quit(); };

    auto* intro = new QLabel(QStringLiteral(
        "Please specify the location where you installed the files, (if you used the default location during "
        "setup, then you can use the default values clicking the 'Use Defaults' button below):"), this);
    intro->setWordWrap(true);

    m_appPath = new QLineEdit(this);
    m_appPath->setObjectName("txtAppPath");
    m_dataPath = new QLineEdit(this);
    m_dataPath->setObjectName("txtDataPath");
    m_dataFile = new QLineEdit(this);
    m_dataFile->setObjectName("txtDatafile");

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    const QList<QPair<QString, QLineEdit*>> boxes = {
        {QStringLiteral("Application path"), m_appPath},
        {QStringLiteral("Data path"), m_dataPath},
        {QStringLiteral("Data file name"), m_dataFile}};
    // Row i holds the caption in column 0 and its box in column 1, and only column 1 stretches
    // with the dialog.
    for (int i = 0; i < boxes.size(); ++i) {
        auto* label = new QLabel(boxes[i].first, this);
        label->setBuddy(boxes[i].second);
        grid->addWidget(label, i, 0);
        grid->addWidget(boxes[i].second, i, 1);
    }
    grid->setColumnStretch(1, 1);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName("cmdOK");
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName("cmdCancel");
    m_defaults = new QPushButton(QStringLiteral("Use &Defaults"), this);
    m_defaults->setObjectName("cmdDefaults");
    setTabOrder(m_defaults, m_ok); // Tab takes the strip from the left, as it stands
    setTabOrder(m_ok, m_cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_defaults);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &frmConfig::ok);
    connect(m_cancel, &QPushButton::clicked, this, &frmConfig::cancel);
    connect(m_defaults, &QPushButton::clicked, this, &frmConfig::useDefaults);

    // On load: the stored values, each with its default when missing.
    QSettings& s = settings();
    s.beginGroup(kSection);
    // value() returns the stored text when the key exists under Files and the default otherwise,
    // so a first run shows the default paths.
    m_appPath->setText(s.value("AppPath", QString::fromLatin1(DefaultAppPath)).toString());
    m_dataPath->setText(s.value("DataPath", QString::fromLatin1(DefaultDataPath)).toString());
    m_dataFile->setText(s.value("DataFile", QString::fromLatin1(DefaultDataFile)).toString());
    s.endGroup();

    // The width is fixed at 520, while the height follows what the layout needs.
    resize(520, sizeHint().height());
}

frmConfig::~frmConfig() { delete m_settings; }

QSettings& frmConfig::settings()
{
    // Built once. An empty file name selects the per-user INI store under the organisation and
    // application names; any other name selects that file in INI format.
    if (!m_settings)
        m_settings = m_settingsFile.isEmpty()
                         ? new QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvel", kApplication)
                         : new QSettings(m_settingsFile, QSettings::IniFormat);
    return *m_settings;
}

void frmConfig::ok()
{
    QSettings& s = settings();
    s.beginGroup(kSection);
    s.setValue("AppPath", m_appPath->text());
    s.setValue("DataPath", m_dataPath->text());
    s.setValue("DataFile", m_dataFile->text());
    s.endGroup();
    // sync writes to disk before the dialog closes, rather than waiting for the store to be
    // destroyed.
    s.sync();
    accept();
}

void frmConfig::cancel()
{
    reject();
    // reject comes first, so the dialog is already closed when endProgram runs.
    if (endProgram) endProgram();
}

void frmConfig::useDefaults()
{
    m_appPath->setText(QString::fromLatin1(DefaultAppPath));
    m_dataPath->setText(QString::fromLatin1(DefaultDataPath));
    m_dataFile->setText(QString::fromLatin1(DefaultDataFile));
    // Clicking OK saves the defaults at once and accepts, so Use Defaults also closes the dialog.
    m_ok->click();
}
