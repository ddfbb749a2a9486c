#pragma once

#include "TestServices.h"
#include "UserInput.h"
#include "WindowActivation.h"
#include "WindowPolls.h"

#include "platform/widgets/QtPrompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

// The program's own message window (QtPrompt: a real QMessageBox, which takes the activation from
// the window that asks and, as it closes, leaves no window of the program active until the window
// system gives the activation back) in place of the scripted prompt while this lives. Each message
// is answered through the polls once it is up and takes the keys, by a click on its button: a
// question by the answer given, a message that has only OK by OK. Its text and title are kept, in
// order. Any other modal window that shows meanwhile (one a way went on to open) is closed, its name
// kept. The polls are ended as this goes.
class ProgramMessages {
public:
    struct Message {
        QString text, title;
    };

    ProgramMessages(TestServices& services, WindowPolls& polls, QMessageBox::StandardButton answer)
        : m_services(services), m_polls(polls), m_answer(answer)
    {
        m_services.prompt = &m_asks;
        answerNext();
    }
    ~ProgramMessages()
    {
        m_polls.stop();
        m_services.prompt = &m_services.scripted;
    }
    ProgramMessages(const ProgramMessages&) = delete;
    ProgramMessages& operator=(const ProgramMessages&) = delete;

    QList<Message> messages;
    QStringList opened;

private:
    void answerNext()
    {
        m_polls.whenFound([] { return QApplication::activeModalWidget(); },
                          [this](QWidget* w) {
                              if (auto* box = qobject_cast<QMessageBox*>(w)) {
                                  messages << Message{box->text(), box->windowTitle()};
                                  QAbstractButton* button = box->button(m_answer);
                                  if (!button) button = box->button(QMessageBox::Ok);
                                  EXPECT_TRUE(takesKeys(box));
                                  EXPECT_TRUE(UserInput::click(button));
                                  // (Not answered so, it is given up: the test goes on to fail.)
                                  if (box->isVisible()) box->reject();
                              } else {
                                  opened << w->objectName();
                                  w->close();
                              }
                              answerNext();
                          });
    }

    TestServices& m_services;
    WindowPolls& m_polls;
    QMessageBox::StandardButton m_answer;
    QtPrompt m_asks;
};
