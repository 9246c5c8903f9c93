#pragma once
// The layer a window sits on (set per window template).

enum class UIType { GameUI = 0, Fixed = 1, Normal = 2, TopBar = 3, Upper = 4, PopUp = 5 };
