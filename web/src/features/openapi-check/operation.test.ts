import { describe, expect, it } from "vitest";
import { matchOperation, requestPath, scoreOperation, segmentsOf } from "./operation";
import type { Description } from "./types";

describe("the path of a request URL", () => {
  it.each([
    ["{{baseUrl}}/pets/42?x=1#top", "/pets/42"],
    ["https://api.test:8443/v1/pets", "/v1/pets"],
    ["api.test/pets", "/pets"],
    ["api.test", "/"],
    ["  /pets ", "/pets"],
  ])("%s is %s", (url, path) => expect(requestPath(url)).toBe(path));
});

describe("scoring an operation", () => {
  it.each([
    ["/pets/{petId}", "{{baseUrl}}/pets/42", 2],
    ["/pets/mine", "{{baseUrl}}/pets/mine", 4],
    ["/pets/{petId}", "{{baseUrl}}/v1/pets/42", 1],
    ["/pets/mine", "{{baseUrl}}/pets/:petId", null],
    ["/pets/mine", "{{baseUrl}}/pets/{{petId}}", null],
    ["/pets/a b", "{{baseUrl}}/pets/a%20b", 4],
    ["/pets", "{{baseUrl}}/stores", null],
  ])("%s against %s scores %s", (template, url, score) => expect(scoreOperation(template, segmentsOf(requestPath(url)))).toBe(score));

  const description: Description = {
    openapi: "3.0.3",
    components: {},
    operations: [
      { method: "get", path: "/pets/{petId}", responses: {} },
      { method: "GET", path: "/pets/mine", responses: {} },
      { method: "post", path: "/pets/{id}", responses: {} },
      { method: "get", path: "/pets/{other}", responses: {} },
    ],
  };

  it("takes the highest score, the first of equals, and the method without case", () => {
    expect(matchOperation(description, "GET", "{{baseUrl}}/pets/mine")?.path).toBe("/pets/mine");
    expect(matchOperation(description, "get", "{{baseUrl}}/pets/7")?.path).toBe("/pets/{petId}");
    expect(matchOperation(description, "Post", "{{baseUrl}}/pets/7")?.path).toBe("/pets/{id}");
    expect(matchOperation(description, "DELETE", "{{baseUrl}}/pets/7")).toBeNull();
  });
});
