#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QSettings;

// The path configuration dialog: where the program, the data folder and the data file are. It
// keeps the three values in the current user's settings of "Quorvel Business Software",
// section "Files". Nothing in the program opens it: the environment object holds the data
// file's location.
class frmConfig : public QDialog {
    Q_OBJECT
public:
    // settingsFile: where the per-user settings are kept (empty: the user's own settings store).
    explicit frmConfig(QWidget* parent = nullptr, const QString& settingsFile = QString());
    ~frmConfig() override;

    static constexpr const char* DefaultAppPath = "c:\\program files\\quorvel\\";
    static constexpr const char* DefaultDataPath = "c:\\program files\\quorvel\\data\\";
    static constexpr const char* DefaultDataFile = "default.mdb";

    // What "&Cancel" does after closing the dialog: ends the program (tests replace it).
    std::function<void()> endProgram;

    QLineEdit* txtAppPath() const { return m_appPath; }
    QLineEdit* txtDataPath() const { return m_dataPath; }
    QLineEdit* txtDatafile() const { return m_dataFile; }
    QPushButton* cmdOK() const { return m_ok; }
    QPushButton* cmdCancel() const { return m_cancel; }
    QPushButton* cmdDefaults() const { return m_defaults; }

private:
    void ok();
    void cancel();
    void useDefaults();
    QSettings& settings();

    QString m_settingsFile;
    QSettings* m_settings = nullptr;
    QLineEdit* m_appPath;
    QLineEdit* m_dataPath;
    QLineEdit* m_dataFile;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_defaults;
};
