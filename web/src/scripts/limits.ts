// The bounds of what one script run may hand back, kept by the worker and
// checked again by the host on every message.
export const limits = {
  // Console lines of one run, and the length of one line.
  lines: 500,
  lineLength: 10_000,
  // Test results and errors of one run; the text of a name or an error.
  tests: 10_000,
  errors: 500,
  label: 10_000,
  // Variable rows of one scope, and the text of one stored value.
  rows: 100_000,
  value: 16 * 1024 * 1024,
  // Header rows, form fields and the length of a URL or a method.
  headers: 1_000,
  fields: 10_000,
  url: 1024 * 1024,
  method: 100,
  // A visualizer's page and its data, each.
  visualization: 5_242_880,
  // The memory of the web process a run may add before it is stopped.
  memoryBytes: 1024 * 1024 * 1024,
} as const;
