// The JSON Schema check behind the jsonSchema assertion, loaded only when a script names it.
export type SchemaCheck = (schema: Record<string, unknown>, data: unknown, options: Record<string, unknown>) => string | null;

export async function loadSchemaCheck(): Promise<SchemaCheck> {
  const [{ default: Ajv }, { default: addFormats }] = await Promise.all([import("ajv"), import("ajv-formats")]);
  return (schema, data, options) => {
    const ajv = new Ajv({ allErrors: true, strict: false, validateSchema: false, ...options });
    addFormats(ajv);
    const copy = { ...schema };
    delete copy.$schema;
    const validate = ajv.compile(copy);
    if (validate(data)) return null;
    return ajv.errorsText(validate.errors);
  };
}
