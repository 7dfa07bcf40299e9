import { describe, expect, it } from "vitest";
import { maskedBulkText, rowsFromMaskedBulk } from "./bulkRows";

const row = (key: string, value: string, extra: { secret?: boolean; enabled?: boolean; description?: string } = {}) => ({ key, value, enabled: true, ...extra });

describe("bulk text of key-value rows", () => {
  it("reads the line //host:example on its own as one disabled row", () => {
    expect(rowsFromMaskedBulk("//host:example\n\n", [])).toEqual([{ key: "host", value: "example", enabled: false }]);
  });

  it("writes a secret value masked and keeps it while the mask is left as it is", () => {
    const rows = [row("token", "hunter2", { secret: true, description: "d" }), row("host", "h")];
    const text = maskedBulkText(rows);
    expect(text).toBe("token:••••••\nhost:h");
    expect(rowsFromMaskedBulk(text, rows)).toEqual(rows);
    expect(rowsFromMaskedBulk("token:new\nhost:h", rows)[0]).toEqual({ ...rows[0], value: "new" });
  });

  it("does not hand a secret's stored value to another key that is given the mask", () => {
    const rows = [row("token", "hunter2", { secret: true })];
    expect(rowsFromMaskedBulk("other:••••••", rows)).toEqual([{ key: "other", value: "••••••", enabled: true, secret: true }]);
  });
});
