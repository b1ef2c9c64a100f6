// Placeholder until the contest files land.
