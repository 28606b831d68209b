#pragma once
// "Now" for everything that names or stamps by time (generation backups, log lines, today's date), settable by tests.
#include <QDateTime>

#include <functional>

QDateTime Now();
// Installs a clock; an empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);
