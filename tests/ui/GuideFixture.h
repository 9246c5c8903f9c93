/*
 * Prepares the windows and the guide table that the guide tests run on. SetUp only writes the
 * window templates to disk; a test then hands its rows to WriteGuide, which adds the table,
 * reloads the resources and starts the UI. Tests therefore call WriteGuide before they open a
 * window. Hall and Overlay look the live windows up by name, so their results change as windows
 * open and close.
 */
#pragma once
// Guide tests: a hall window with four buttons, a mail window, the overlay
// window "GuideWindow" on the PopUp layer (a full-screen mask, a tip) and a
// "GuideData" table written per test.

#include <string>
#include <vector>

#include "TestWindows.h"
#include "UiFixture.h"
#include "ui/GuideSystemBase.h"
#include "ui/GuideWindowBase.h"

namespace uifw {

class TestGuide : public GuideSystemBase {
public:
    int m_closed = 0;
    void OnCloseGuide() override { ++m_closed; }
};

// One step: key, then the columns in the table's order.
struct GuideRow {
    // The defaults describe a middle step: no start, end or close point, left by a click, with no
    // named successor. A test sets only the columns that differ.
    std::string key, start = "false", end = "false", close = "false", next = "null", call = "false",
                click = "true", custom = "null", condition = "false", window = "HallWindow", objects = "null",
                items = "null", tip = "null", tipPos = "0,0,0", alpha = "0.5";
};

class GuideFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        g_journal.clear();
        Add("HallWindow", Window("HallWindow", "JournalWindow", "Normal",
                                 {ButtonNode("Excavate", -300, 0), ButtonNode("Storage", 0, 0), ButtonNode("Tasks", 300, 0),
                                  ButtonNode("Other", 0, -400)},
                                 {"Excavate", "Storage", "Tasks", "Other"}));
        Add("MailWindow", Window("MailWindow", "JournalWindow", "Normal", {ButtonNode("Ok", 0, -300)}, {"Ok"}));
        Add("GuideWindow",
            Window("GuideWindow", "GuideWindowBase", "PopUp",
                   {Node("mask", {Stretch(), C("Image", {{"m_color", {0, 0, 0, 0.5}}})}),
                    Node("Tips", {Rt(0, 600, 600, 200)}, {Node("Text_tip", {Stretch(), C("Text")})})},
                   {"mask", "Tips", "Tips/Text_tip"}));
    }
    void WriteGuide(const std::vector<GuideRow>& rows) {
        // The first line names the 15 columns and the second gives their types. The loop below
        // must write its cells in the same order, or values land under the wrong column.
        std::string t =
            "key\tStartPoint\tEndPoint\tClosePoint\tNextGuide\tCallToNext\tClickToNext\tCustomEvent\tConditionToNextKey\t"
            "GuideWindowName\tGuideObjectName\tGuideItemName\tTipContent\tTipContentPos\tMaskAlpha\n"
            "type\tBool\tBool\tBool\tString\tBool\tBool\tStringArray\tBool\tString\tStringArray\tStringArray\tString\t"
            "Vector3\tFloat\n";
        for (const GuideRow& r : rows)
            t += r.key + "\t" + r.start + "\t" + r.end + "\t" + r.close + "\t" + r.next + "\t" + r.call + "\t" + r.click +
                 "\t" + r.custom + "\t" + r.condition + "\t" + r.window + "\t" + r.objects + "\t" + r.items + "\t" +
                 r.tip + "\t" + r.tipPos + "\t" + r.alpha + "\n";
        Write("Data/GuideData.txt", t);
        // The table has to be on disk by now, because the manifest is generated from the folder's
        // contents.
        Reload();
        UIManager::Init();
    }
    static JournalWindow* Hall() { return static_cast<JournalWindow*>(UIManager::GetUI("HallWindow")); }
    // Gives null when the overlay isn't open or is of another class, whereas the cast in Hall is
    // unchecked.
    static GuideWindowBase* Overlay() { return dynamic_cast<GuideWindowBase*>(UIManager::GetUI("GuideWindow")); }
};

}  // namespace uifw
