// The browser preview's kept description of the sample store, so that its health check
// passes and a user fails (the preview answers both with the users list).
import type { PreviewModule } from "../../preview/transport";
import type { Description } from "./types";

const users: Description = {
  openapi: "3.0.3",
  components: {
    schemas: {
      User: { type: "object", required: ["id", "name"], properties: { id: { type: "integer", format: "int64" }, name: { type: "string" }, email: { type: "string", nullable: true } } },
    },
  },
  operations: [
    {
      method: "get",
      path: "/health",
      responses: { "200": { "application/json": { type: "object", required: ["page", "users"], properties: { page: { type: "integer", minimum: 1 }, users: { type: "array" } } } } },
    },
    { method: "get", path: "/users/{userId}", responses: { "200": { "application/json": { $ref: "#/components/schemas/User" } } } },
  ],
};

export const preview: PreviewModule = (ctx) => ({
  collection_openapi: ({ id }) => (ctx.data.collections.get(id)?.name === "Acme Store API" ? users : null),
});
