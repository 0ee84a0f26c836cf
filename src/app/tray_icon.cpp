// What the tray icon is the same in both builds: its menu's entries.

#include "app/tray_icon.h"

QStringList TrayIcon::menuEntries() const
{
    QStringList texts;
    for (const auto &entry : m_entries)
        texts << entry.first;
    return texts;
}

void TrayIcon::runMenuEntry(int index)
{
    if (index >= 0 && index < m_entries.size() && m_entries.at(index).second)
        m_entries.at(index).second();
}
