#include "exchange/BlackboardSearch.h"

// No blackboard recogniser is installed with this build: the search stays off.
bool B_Init_Cluster()
{
    return false;
}
