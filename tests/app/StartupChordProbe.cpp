// Built beside the program's own main() (src/app/main.cpp) into a probe of the start-up: once the start-up shows the
// start menu, the menu is walked with the chord walk (with its file box open: every widget of it, every chord of its
// items' characters) and what the walk found is written to the file named by PICTORUM_CHORD_PROBE_OUT ("changes",
// then one line a change, then "widgets" and one line a widget walked); then the menu is ended as "終了" ends it.
// Whatever main() installs for the whole program is in place as the walk runs.
#include "ChordWalk.h"

#include "startmenu/frm_Menu.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

void lookForTheMenu()
{
    auto* menu = qobject_cast<frm_Menu*>(QApplication::activeModalWidget());
    if (!menu || !menu->isVisible()) {
        QTimer::singleShot(100, lookForTheMenu);
        return;
    }
    // "その他のファイルを開く": its file box takes typing.
    menu->setChoice(StartChoice::OtherFile);
    const testsupport::ChordWalk::Result walk = testsupport::ChordWalk::walk(menu);
    QFile out(qEnvironmentVariable("PICTORUM_CHORD_PROBE_OUT"));
    if (out.open(QIODevice::WriteOnly)) {
        QStringList lines{QStringLiteral("changes")};
        lines << walk.changes << QStringLiteral("widgets") << walk.widgets;
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        out.close();
    }
    menu->reject();
}

// Runs as the program's QApplication is made, before main() goes on.
void startProbe()
{
    QTimer::singleShot(100, lookForTheMenu);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
