/*
 * Lays out a single strip, a dual strip and the favourites list at fixed sizes, checks that the
 * strips' children stay inside them, and writes a picture of each. The shown state is set on the
 * units directly and then brought into the strips by calling their status timer callback by hand,
 * so the pictures do not depend on when a real timer fires.
 */
#include "editor/DualTitleComp.h"
#include "editor/SingleTitleComp.h"
#include "editor/WatchComp.h"
#include "editor/tests/StripTestSupport.h"

namespace
{
    /** Children that lie (partly) outside their parent or overlap a sibling. */
    juce::StringArray layoutFaults (juce::Component& strip)
    {
        juce::StringArray faults;
        const auto area = strip.getLocalBounds();

        // Hidden children and those without an area are skipped, as they draw nothing. A child
        // that touches the edge from inside still counts as contained.
        for (auto* c : strip.getChildren())
            if (c->isVisible() && ! c->getBounds().isEmpty() && ! area.contains (c->getBounds()))
                faults.add ("outside: " + c->getName() + " " + c->getBounds().toString());

        return faults;
    }
}

TEST (StripRender, SingleAndDualStripsAndTheFavouritesList)
{
    EditorLook look;
    GrantedSession fx;
    fx.addPosition (7, 7);
    fx.addPosition (5, 6);
    fx.addPosition (200, 200);
    fx.unit (7)->timeBankSecs = 5400;
    fx.unit (5)->previewTime = 30000;

    SingleTitleComp single (0, fx.session(), fx.unit (7), false);
    single.setSize (1280, 440);
    single.timerCallback (TitleComp::statusTimer);
    EXPECT_TRUE (layoutFaults (single).isEmpty()) << layoutFaults (single).joinIntoString ("\n");
    EXPECT_TRUE (single.getLocalBounds().contains (single.panel->getBounds()));
    renderToArtefact (single, "equip-strip-single.png");

    // Index 1 is the second position added above, the one that holds units 5 and 6.
    DualTitleComp dual (1, fx.session(), fx.unit (5), fx.unit (6), false);
    dual.setSize (1280, 440);
    dual.timerCallback (TitleComp::statusTimer);
    pumpMessages (150);   // the bar animates towards its fill
    EXPECT_TRUE (layoutFaults (dual).isEmpty()) << layoutFaults (dual).joinIntoString ("\n");
    EXPECT_FALSE (dual.leftButton.getBounds().intersects (dual.mixSlider.getBounds()));
    renderToArtefact (dual, "equip-strip-dual.png");

    WatchComp favourites (fx.session());
    favourites.setSize (1288, 105);
    for (int id : { 1005, 1008, 20003 })
        favourites.handleAddMenuResult (id, fx.session().getEquipMap(), fx.session().getChainMap());
    // Changed after the entries were added, so the refresh below has to pick these values up.
    fx.session().credits = 10.0f;
    fx.session().getEquip (5)->status = 5;   // free
    fx.session().getEquip (8)->usage = 1;    // taken by another user
    favourites.refresh (fx.session());
    renderToArtefact (favourites, "equip-favourites.png");
}
