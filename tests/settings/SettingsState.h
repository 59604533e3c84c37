#pragma once

#include "settings/SettingsFile.h"

// What the main window holds of the settings: the tests and the fuzzer load into it and save it.
struct SettingsState
{
    zor::config::Record record;
    QString PortName;
    int PortNumber = 1;
    bool PowerOn = true;
    bool SignalOn = true;
    int Language = 0;
    int checkedPortItem = 1;

    zor::settings::SettingsTarget target()
    {
        return {record, PortName, PortNumber, PowerOn, SignalOn, Language, checkedPortItem};
    }
    void apply(const QStringList &lines, zor::config::Effects &fx)
    {
        zor::settings::SettingsTarget t = target();
        zor::settings::ApplySettingsLines(t, lines, fx);
    }
    QStringList lines() { return zor::settings::BuildSettingsLines(target()); }
};
