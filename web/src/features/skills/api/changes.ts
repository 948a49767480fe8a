// The skills view's changes, and the reads of what the content picker hands over.
import { api } from '../../../lib/cloud/api';
import { isFields, toSkill, toSkillDocument, type IntegrationLink } from './records';

export async function createSkill(name: string, description: string) {
  const skill = toSkill(await api.skillPacks.create({ name, description }));
  if (!skill) throw new Error('The cloud answered no skill.');
  return skill;
}

export const updateSkill = (id: string, fields: { name: string; description: string }) =>
  api.skillPacks.update(id, fields);
export const deleteSkill = (id: string) => api.skillPacks.remove(id);
export const addDocument = (id: string, title: string, content: string) =>
  api.skillPacks.createDocument(id, { title, content });
export const readDocument = async (id: string, documentId: string) =>
  toSkillDocument(await api.skillPacks.getDocument(id, documentId));
export const saveDocument = (id: string, documentId: string, content: string) =>
  api.skillPacks.updateDocument(id, documentId, { content });
export const removeDocument = (id: string, documentId: string) => api.skillPacks.removeDocument(id, documentId);
/** The body is the bare list of links. */
export const setLinks = (id: string, links: readonly IntegrationLink[]) => api.skillPacks.updateIntegrations(id, links);
export const saveEndpointDocs = (id: string, text: string) =>
  api.customIntegrations.update(id, { endpoint_documentation: text });

/** A knowledge entry's title and content. */
export async function readEntry(id: string): Promise<{ title: string; content: string }> {
  const answer = await api.knowledge.get(id);
  const fields = isFields(answer) ? answer : {};
  return {
    title: typeof fields.title === 'string' ? fields.title : '',
    content: typeof fields.content === 'string' ? fields.content : '',
  };
}

/** An uploaded file's text and name, as the content address answers them. */
export async function readUploadText(id: string): Promise<{ content: string; name: string }> {
  const answer = await api.files.getContentUrl(id);
  return { content: answer.content ?? '', name: answer.name ?? '' };
}
