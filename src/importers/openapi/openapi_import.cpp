// OpenAPI and Swagger descriptions converted to collections.
