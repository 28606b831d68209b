#pragma once
// The rules of the unsorted box that need no screen: which of its commands are possible when the pane is enabled or
// disabled and when its selection changes, and the question of its delete.
#include "photolist/PhotoListRules.h"

#include <QString>

// What the box's command states are decided from.
struct UnsortedBoxInputs {
    bool enabled = false;   // an album is open
    bool selection = false; // an item is selected (the selection mark)
    int items = 0;          // the items in the box
    bool clipboard = false; // the photo clipboard holds a photo
};

// Enabled: the states sent when the pane is enabled or disabled.
PhotoCommandStates UnsortedBoxEnabledStates(const UnsortedBoxInputs& in);
// setItemEnabled: the states sent when the selection changed.
PhotoCommandStates UnsortedBoxSelectionStates(const UnsortedBoxInputs& in);

// The delete's question: one photo by its title, several (or none) by their number.
QString UnsortedBoxDeleteQuestion(int count, const QString& firstTitle);
