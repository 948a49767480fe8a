// Graph nodes for tests: every field filled, the given ones over the defaults.
import type { GraphNode } from './model';

export const graphNode = (fields: Partial<GraphNode> & { id: string }): GraphNode => ({
  type: 'memory',
  label: fields.id,
  x: 0,
  y: 0,
  z: 0,
  level: 0,
  cluster_id: null,
  summary: null,
  payload_type: null,
  payload_id: null,
  attrs: {},
  created_at: null,
  ...fields,
});
