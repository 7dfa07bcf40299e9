// Any failure of a command as a text: a text unchanged, an object's `message`,
// else its text form.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error && typeof error === "object" && "message" in error) return String((error as { message: unknown }).message);
  return String(error);
}
