#pragma once
// FinanceManagerAnimation: the finance manager's extra half on a popup's amount label. The
// label reads "+" and two thirds of the boosted amount in yellow for half a second, counts up
// to the boosted amount within a second, then turns green and shrinks from 1.25 times to its
// size within 0.3 seconds. The colours are the canvas's textYellow and headerGreen.
//
//     canvas->StartRoutine(bw::FinanceManagerAnimation(label, amount * 1.5f));

#include "core/big_number.h"
#include "engine/core/routine.h"

namespace bw {

class GameObject;

Routine FinanceManagerAnimation(GameObject* label, BigNumber boosted);

}  // namespace bw
