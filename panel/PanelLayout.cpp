#include "panel/PanelLayout.h"
