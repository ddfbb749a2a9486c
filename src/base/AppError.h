#pragma once

#include <QString>
#include <stdexcept>

// The one base of the program's errors: a number (0 when the failure has none) and a
// description for the user. The data file's, the backup's, the workbook's, the report
// component's, the exports' and the template library's errors derive from it, so a screen or a
// command catches AppError once and shows description().
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& description, int number = 0)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
    {
    }

    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};
