#pragma once

#include <QDateTime>
#include <QString>

// Appends "[date time] message" and CR LF to "Log/<month>-<day>.log" in the
// application directory, creating the folder when missing. Never raises; a
// line that cannot be written is lost. Safe from any thread.
void WriteLog(const QString& message);

// The file name of a day's log, without folder: "3-7.log" on 7 March.
QString DayLogFileName(const QDate& date);
