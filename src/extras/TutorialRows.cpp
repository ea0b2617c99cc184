/*
 * Turns constant tables of demo projects, contexts, items and links into one flat list of insert
 * statements with their values. all() runs no SQL and keeps nothing between calls: it builds the
 * list anew, and whoever takes it does the writing. The rows refer to each other by uid, as items
 * name a project, links name an item and a context, and the attachment names an item. Changing a
 * uid in one table therefore means changing it wherever another row names it.
 */
#include "TutorialRows.h"
#include "MakerSite.h"

#include <QMetaType>

namespace {

// A null that still carries a type: isNull() is true, so it is bound as SQL NULL, yet unlike a
// default-made QVariant it is known to be a QString.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// The same for whole numbers. A plain 0 would store a value, where this leaves the column without
// one.
QVariant nullNumber()
{
    return QVariant(QMetaType::fromType<int>());
}

// One line of kItems. It holds just the columns that differ from item to item; all() fills in the
// rest. The pointers refer to string literals, so nothing has to be freed.
struct DemoItem
{
    // Must not be null: it is read without the null check that textOrNull gives the other texts.
    const char *uid;
    // Uid of the project the item belongs to. "GLOBAL INBOX" is not among the projects all() adds,
    // so those items count on a project that comes from elsewhere.
    const char *project;
    const char *name;
    // From 0 to 3 in this table; by the note of DEMO001 more dots mean a higher priority.
    int priority;
    int flagged;
    // Stored as super_uid. DEMO006 alone has a parent, DEMO010, and stands after it in the table,
    // so the parent is written first.
    const char *parent; // nullptr: top level
    const char *note;
};

// Notes are lines separated by line feeds, in the program's own words.
const DemoItem kItems[] = {
    { "DEMO001", "GLOBAL INBOX", "Double-Click the Task-Title to start Editing", 3, 0, nullptr,
      "- Double-click the title of a task, or press Return, to open the selected task for editing\n"
      "- The checkbox, the priority dots and the flag work with a single click and do not open the editor\n"
      "- Ticking the checkbox completes a task, whether the editor is open or not\n"
      "- The flag marks an item that needs your attention\n"
      "- Click the priority dots repeatedly to step through the priorities\n"
      "- Three empty dots mean low priority, three blue dots high priority\n"
      "- Press Alt and Return (Command and Return on a Mac) to finish editing" },
    { "DEMO002", "GLOBAL INBOX", "Important Shortcut: Command + / Ctrl + to add an item", 2, 1, nullptr,
      "- The \"Add Action\" button at the bottom of the list adds a new task\n"
      "- Pressing Ctrl and + (Command and + on a Mac) does the same, only faster" },
    { "DEMO003", "GLOBAL INBOX", "Assign Review Dates (Reminders) to your actions", 1, 1, nullptr,
      "- Tessaly reminds you of an item as soon as its next review date is switched on\n"
      "- The \"Review Next Steps\" view in the FOCUS section lists your actions by date\n"
      "- Set the date with the calendar icon of the next review date field, at the bottom left of the editor\n"
      "- You can also type the date, moving from field to field with the Tab key" },
    { "DEMO007", "GLOBAL INBOX", "Projects", 1, 0, nullptr,
      "- The PROJECTS section of the navigation bar on the left lists your projects\n"
      "- \"Add Project\" in the ribbon (the + button on a Mac) makes a new one\n"
      "- Make as many projects as you like; drop a project onto another to make it a sub-project\n"
      "- Right-click a project (Ctrl-click on a Mac) to change its settings or delete it\n"
      "- A task joins a project when you create it while the project is selected, or when you drop it on the project\n"
      "- Each task belongs to exactly one project; its name shows on the right of the task, and a click on it opens the project" },
    { "DEMO011", "GLOBAL INBOX", "Contexts", 0, 0, nullptr,
      "- Contexts are the places, people or situations in which you want to be reminded of a task\n"
      "- The CONTEXTS section of the navigation bar lists them\n"
      "- \"Add Project\" in the ribbon makes a context too (on a Mac, the + button while a context is selected)\n"
      "- Make as many contexts as you like; drop a context onto another to make it a sub-context\n"
      "- Right-click a context (Ctrl-click on a Mac) to change its settings or delete it\n"
      "- Give a task a context by dropping the context on it, or type its first letters in the editor's context bar and pick it from the list\n"
      "- A task can have any number of contexts" },
    { "DEMO004", "DEMOPROJECT001", "Welcome to your first Project", 3, 0, nullptr,
      "You have found your first project. Press Ctrl-Shift-N (Command-Shift-N on a Mac) to make more projects." },
    { "DEMO005", "DEMOPROJECT001", "Adding Web Links to your Task List", 2, 0, nullptr,
      "Tessaly keeps web pages you want to follow up later.\n"
      "\n"
      "- Drag the address out of your web browser, starting at the small icon beside it, and drop it on a project\n"
      "- The drop becomes a new task with the address as its attachment\n"
      "- Then set a next review date for it" },
    { "DEMO008", "DEMOPROJECT001", "Integrated Prevew for Web Links and Images", 2, 0, nullptr,
      "Attached files can be looked at without leaving Tessaly.\n"
      "\n"
      "- Select the task that holds the attachment\n"
      "- Open the preview window from the Window menu, or press the space bar while not editing\n"
      "- Click the attachment in the list of the white window" },
    { "DEMO009", "DEMOPROJECT001", "Adding Images to your Task List", 1, 0, nullptr,
      "Images, snapshots and graphics can become tasks too.\n"
      "\n"
      "- Drag the image file out of Explorer (the Finder on a Mac) and drop it on a project\n"
      "- The drop becomes a new task with the file as its attachment\n"
      "- Then set a next review date for it" },
    { "DEMO010", "DEMOPROJECT002", "Creating Subtasks", 1, 0, nullptr,
      "Task lists need not be flat: structure them by drag and drop.\n"
      "\n"
      "- Drop a task on another task to make it a subtask\n"
      "- Do the same for every task you want to structure" },
    { "DEMO006", "DEMOPROJECT002", "Subtasks are displayed intended", 1, 0, "DEMO010",
      "Subtasks can be nested as deep as you like.\n"
      "Each level is indented a little further." },
};

// uid, parent (nullptr: top level), subject; children may come before
// their parents.
const char *const kContexts[][3] = {
    { "DEMOCONTEXT005", "DEMOCONTEXT002", "At Home" },
    { "DEMOCONTEXT006", "DEMOCONTEXT002", "At Work" },
    { "DEMOCONTEXT007", "DEMOCONTEXT002", "At Phone" },
    { "DEMOCONTEXT001", nullptr, "People" },
    { "DEMOCONTEXT002", nullptr, "Locations" },
    { "DEMOCONTEXT008", "DEMOCONTEXT001", "Myself" },
    { "DEMOCONTEXT009", "DEMOCONTEXT001", "Spouse" },
    { "DEMOCONTEXT003", nullptr, "Situation" },
    { "DEMOCONTEXT010", "DEMOCONTEXT003", "Board Meeting" },
    { "DEMOCONTEXT011", "DEMOCONTEXT003", "Anniversary" },
    { "DEMOCONTEXT012", "DEMOCONTEXT004", "Tessaly Basics" },
    { "DEMOCONTEXT004", nullptr, "Filing Categories" },
    { "DEMOCONTEXT013", "DEMOCONTEXT004", "Tessaly More" },
};

// uid, item, context.
const char *const kLinks[][3] = {
    { "DEMOITEMCONTEXT001", "DEMO002", "DEMOCONTEXT012" }, { "DEMOITEMCONTEXT002", "DEMO003", "DEMOCONTEXT012" },
    { "DEMOITEMCONTEXT003", "DEMO001", "DEMOCONTEXT012" }, { "DEMOITEMCONTEXT004", "DEMO008", "DEMOCONTEXT013" },
    { "DEMOITEMCONTEXT005", "DEMO009", "DEMOCONTEXT013" }, { "DEMOITEMCONTEXT006", "DEMO011", "DEMOCONTEXT013" },
    { "DEMOITEMCONTEXT007", "DEMO006", "DEMOCONTEXT013" }, { "DEMOITEMCONTEXT008", "DEMO010", "DEMOCONTEXT013" },
};

// Lets the tables use nullptr for "no value": a context without a parent gets NULL as its
// super_uid, while "DEMOCONTEXT002" becomes an ordinary string.
QVariant textOrNull(const char *text)
{
    return text ? QVariant(QString::fromUtf8(text)) : nullText();
}

} // namespace

// Appends the tables in order of dependence: projects before the items that name them, then
// contexts and items before the links between them, and the attachment last. That makes 2 + 13 +
// 11 + 8 + 1 = 35 rows. Each row gives its uid twice, as the row's key and as the first bound
// value, and the two must agree.
QList<TutorialRow> TutorialRows::all()
{
    QList<TutorialRow> rows;
    const QString projects = QStringLiteral("tlprojects");
    // The question marks are filled by position, so the values of a row must follow the column
    // list exactly. This holds for each statement below.
    const QString project = QStringLiteral("insert into tlprojects (uid, name, flagged) values (?, ?, ?)");
    rows.append({ projects, QStringLiteral("DEMOPROJECT001"), project,
                  { QStringLiteral("DEMOPROJECT001"), QStringLiteral("Tutorial I (Basics)"), 1 } });
    rows.append({ projects, QStringLiteral("DEMOPROJECT002"), project,
                  { QStringLiteral("DEMOPROJECT002"), QStringLiteral("Tutorial II (Subtasks)"), 1 } });

    // Parents are not sorted first here: DEMOCONTEXT005 is written first and names DEMOCONTEXT002,
    // which comes fifth. The super_uid of a row may thus point to a context that is not there
    // until a later insert.
    const QString context = QStringLiteral("insert into tlcontexts (uid, super_uid, subject) values (?, ?, ?)");
    for (const auto &c : kContexts) {
        const QString uid = QString::fromLatin1(c[0]);
        rows.append({ QStringLiteral("tlcontexts"), uid, context, { uid, textOrNull(c[1]), textOrNull(c[2]) } });
    }

    // Names 28 columns, with 28 question marks and 28 values in the loop below. A column added or
    // taken out has to change in all three places at the same position, or the later values slide
    // into the wrong columns.
    const QString item = QStringLiteral(
        "insert into tlitems (uid, tlprojects_uid, name, priority, start_dt, end_dt, review_dt, repeat, duration, "
        "completed_dt, flagged, category, delegatedto, consulted, informonprogress, progresspercent, type, "
        "super_uid, location, task_type, task_owner, task, deleted_flag, url, comment, protectionlevel, "
        "created_dt, deleted_dt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?)");
    for (const DemoItem &d : kItems) {
        const QString uid = QString::fromLatin1(d.uid);
        // The Contexts note was written later than the others: it alone
        // carries a kind and a creation time, and no location.
        const bool contexts = uid == QLatin1String("DEMO011");
        // Held as a QVariant so that both arms of the conditional for the location have the same
        // type; the url column takes the same value.
        const QVariant empty = QString(QLatin1String(""));
        // Counting helps when editing this list: uid to priority are values 1 to 4, the six nulls
        // for start_dt to completed_dt are 5 to 10, flagged is 11, super_uid 18, location 19,
        // task_type 20, comment 25 and created_dt 27.
        rows.append({ QStringLiteral("tlitems"), uid, item,
                      { uid, textOrNull(d.project), textOrNull(d.name), d.priority,
                        nullText(), nullText(), nullText(), nullText(), nullText(), nullText(), // start .. completed
                        d.flagged, nullNumber(), nullText(), nullText(), nullText(), nullNumber(), nullText(),
                        textOrNull(d.parent), contexts ? nullText() : empty,
                        contexts ? QVariant(0) : nullNumber(), nullText(), nullText(), nullNumber(), empty,
                        textOrNull(d.note), nullNumber(),
                        contexts ? QVariant(QStringLiteral("2011-06-08 06:05:54 +0000")) : nullText(),
                        nullText() } });
    }

    // Each link puts one item into one context. DEMOITEMCONTEXT004, for example, files DEMO008
    // under DEMOCONTEXT013, "Tessaly More". An item may go without a link, as DEMO004, DEMO005 and
    // DEMO007 do.
    const QString link = QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)");
    for (const auto &l : kLinks) {
        const QString uid = QString::fromLatin1(l[0]);
        rows.append({ QStringLiteral("tlitemcontext"), uid, link,
                      { uid, textOrNull(l[1]), textOrNull(l[2]), QString(QLatin1String("")) } });
    }

    // The only row with a value worked out at run time: the link is the address from MakerSite
    // with a slash added. It hangs on DEMO008, the item whose note explains the preview of
    // attachments, so the user has something to try it on.
    rows.append({ QStringLiteral("tlattachments"), QStringLiteral("DEMOITEMATTACHMENT001"),
                  QStringLiteral("insert into tlattachments (uid, itemuid, link, att_type) values (?, ?, ?, ?)"),
                  { QStringLiteral("DEMOITEMATTACHMENT001"), QStringLiteral("DEMO008"), MakerSite::address() + QLatin1Char('/'),
                    QStringLiteral("URL") } });
    return rows;
}
