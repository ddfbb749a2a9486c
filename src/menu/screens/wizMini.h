#pragma once

#include "menu/GuideSteps.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMediaPlayer;
class QPushButton;
class QRadioButton;
class QVideoWidget;

// "Wizard": the step-by-step guide. It offers the guides written for a screen, shows one step
// at a time, plays a step's demonstration video, and brings the screen it describes to the
// front after each step. One window for the whole program, kept above the others.
class wizMini : public QWidget {
    Q_OBJECT
public:
    // The program's guide window, created on first use (and again after it was closed).
    static wizMini* instance();

    explicit wizMini(QWidget* parent = nullptr);
    ~wizMini() override;

    // Setting it lists the screen's guides and returns to the choice page.
    QString FormName() const { return m_formName; }
    void setFormName(const QString& name);
    // Setting it stores the guide's name and brings the FormName screen to the front.
    QString WizardName() const { return m_wizardName; }
    void setWizardName(const QString& name);

    int stepNumber() const { return m_steps.stepNumber(); }
    // The file a step's video is played from: the application folder's "media" folder.
    static QString VideoPath(const QString& video);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void WizardChoice_Click(int index);
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdDemo_Click();
    void cmdClose_Click();
    void showStep();
    void showChoicePage();
    void bringFormToFront();

    QString m_formName;
    QString m_wizardName;
    GuideSteps m_steps;

    QLabel* lblHeading = nullptr;
    QLabel* lblBody = nullptr;
    QWidget* picChoice = nullptr;
    QList<QRadioButton*> WizardChoice;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdDemo = nullptr;
    QPushButton* cmdClose = nullptr;
    QMediaPlayer* Player = nullptr;
    QPointer<QVideoWidget> m_video;
};
