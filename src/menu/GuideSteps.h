#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The rules of the step-by-step guide: the guides offered for a screen and the walk through one
// guide's steps. The guide window shows what this says.
class GuideSteps {
public:
    struct Guide {
        QString name;
        QString description;
    };
    struct Step {
        int step = 0;
        QString body;
        QString video;
    };
    // What the window does after Next or Back.
    enum class Move { ShowStep, ShowChoice, Close };

    // The guides of a screen (UWizards.FormName), in the database's order. Raises DbError.
    static QList<Guide> GuidesOf(QSqlDatabase db, const QString& formName);

    // Back to the choice page: step 0, no guide.
    void reset();
    // Next. At step 0 the guide named guideName is read (its steps ordered by number) first.
    Move next(QSqlDatabase db, const QString& guideName);
    // Back.
    Move back();

    int stepNumber() const { return m_step; }
    int stepCount() const { return int(m_steps.size()); }
    QString guideName() const { return m_guide; }
    // The current step's row; nullptr on the choice page.
    const Step* current() const;
    bool isLast() const { return m_step == stepCount(); }
    bool demoAvailable() const;

    QString heading() const; // "Step 2 / 5"
    QString nextCaption() const { return isLast() ? QStringLiteral("Finish") : QStringLiteral("Next >"); }

    static constexpr char ChoiceHeading[] = "What would you like to do ?.";

private:
    // Finds the row of the current step number; a missing one moves past the last step.
    void seek();

    QString m_guide;
    QList<Step> m_steps;
    int m_step = 0;
    int m_row = -1;
};
