#pragma once
// What the panel shows, computed from its inputs without drawing anything.
