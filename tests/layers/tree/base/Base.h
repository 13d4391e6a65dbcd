// The bottom layer of the tiny tree.
#pragma once
