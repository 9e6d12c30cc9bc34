#include "panel/PanelTexture.h"
