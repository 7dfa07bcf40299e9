// The methods the method menu offers, and a typed custom one.
export const standardMethods = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"];

// Trimmed, upper-cased and without blanks; empty when nothing is left.
export const customMethod = (typed: string) => typed.replace(/\s+/g, "").toUpperCase();
