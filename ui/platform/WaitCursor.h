#pragma once

// The hourglass while a handler works: Begin shows it, Restore shows it again
// after a box replaced it, End takes it away.
void BeginWaitCursor();
void RestoreWaitCursor();
void EndWaitCursor();
