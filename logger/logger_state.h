// Placeholder; the logger's program state lands with the logger.
#pragma once
