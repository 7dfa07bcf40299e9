// The label of each searched area in the hit list.
import { t } from "../../i18n";
import type { Area } from "./fields";

const labels: Record<Area, string> = {
  url: "URL",
  param: "Query parameter",
  pathVariable: "Path variable",
  header: "Header",
  body: "Body",
  urlencoded: "Body field",
  formdata: "Body field",
  graphqlQuery: "GraphQL query",
  graphqlVariables: "GraphQL variables",
  bearerToken: "Bearer token",
  basicUsername: "Username",
  apikeyKey: "API key name",
  apikeyValue: "API key",
  message: "Message",
  prerequest: "Pre-request script",
  test: "Tests",
  description: "Description",
  variable: "Variable",
};

export const areaLabel = (area: Area) => t(labels[area]);
