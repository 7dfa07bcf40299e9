import { describe, expect, it } from "vitest";
import { buildScope } from "../../variables";
import { missingNames } from "./undefinedVariables";

const variable = (key: string, enabled = true) => ({ key, value: "v", enabled });

describe("the names a collection's check reports", () => {
  it("keeps the core's order and counts, leaving out what the scope or the dynamic variables define", () => {
    const scope = buildScope({
      environment: { id: "e", name: "Dev", isGlobal: false, variables: [variable("host")] },
      collection: { id: "c", name: "API", variables: [variable("token"), variable("off", false)] },
      globals: { variables: [variable("who")] },
      vault: { apiKey: "s" },
    });
    const uses = ["host", "missing", "token", "$guid", "$notBuiltIn", "who", "vault:apiKey", "vault:gone", "off"].map((name, at) => ({ name, count: at + 1, items: 1 }));
    expect(missingNames(uses, scope)).toEqual([
      { name: "missing", uses: 2 },
      { name: "$notBuiltIn", uses: 5 },
      { name: "vault:gone", uses: 8 },
      { name: "off", uses: 9 },
    ]);
  });
});
