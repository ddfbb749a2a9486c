/*
 * Walks one guide's steps for the guide window. Leaving the choice page (step 0) through next
 * loads the guide's steps, and each Next or Back moves the step number, then seek finds that
 * step's row. A number with no row ends the walk with Close, and Back to 0 returns to the choice.
 */
#include "GuideSteps.h"

#include "platform/Db.h"

QList<GuideSteps::Guide> GuideSteps::GuidesOf(QSqlDatabase db, const QString& formName)
{
    QList<Guide> guides;
    QSqlQuery q = Db::exec(db, "SELECT Name, Description FROM UWizards WHERE FormName = ?", {formName});
    while (q.next()) guides.append({q.value(0).toString(), q.value(1).toString()});
    return guides;
}

void GuideSteps::reset()
{
    m_step = 0;
    m_row = -1;
}

GuideSteps::Move GuideSteps::next(QSqlDatabase db, const QString& guideName)
{
    if (m_step == 0) {
        m_guide = guideName;
        m_steps.clear();
        QSqlQuery q = Db::exec(db, "SELECT step, Body, Video FROM UWizardSteps WHERE [Name] = ? ORDER BY step",
                               {guideName});
        while (q.next()) m_steps.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    }
    if (m_steps.isEmpty()) {
        // A guide without steps closes at once: the step becomes 1, past a count of 0.
        m_step = stepCount() + 1;
        m_row = -1;
    } else {
        ++m_step;
        seek();
    }
    return m_step > stepCount() ? Move::Close : Move::ShowStep;
}

GuideSteps::Move GuideSteps::back()
{
    --m_step;
    if (m_step <= 0) {
        reset();
        return Move::ShowChoice;
    }
    seek();
    return m_step > stepCount() ? Move::Close : Move::ShowStep;
}

void GuideSteps::seek()
{
    m_row = -1;
    // Example: steps 1, 2 and 4; moving to 3 finds no row, so the step becomes 4 (count plus one)
    // and Close follows.
    for (int i = 0; i < m_steps.size(); ++i)
        if (m_steps[i].step == m_step) {
            m_row = i;
            return;
        }
    m_step = stepCount() + 1;
}

const GuideSteps::Step* GuideSteps::current() const
{
    return m_row >= 0 && m_row < m_steps.size() ? &m_steps[m_row] : nullptr;
}

bool GuideSteps::demoAvailable() const
{
    const Step* s = current();
    return s && !s->video.trimmed().isEmpty();
}

QString GuideSteps::heading() const { return QStringLiteral("Step %1 / %2").arg(m_step).arg(stepCount()); }
