// The SMS tab's cloud calls. Reads of messages answer empty on failure; the
// thread read reports its failure so the view can say so; writes report theirs.
import { directApi } from '../../../lib/cloud/api';
import { contactSuggestionsOf, messagesOf, threadsOf, type RecipientSuggestion } from '../hooks/sms-rules';

export const fetchThreads = async () => threadsOf(await directApi.communications.smsThreads());

export async function fetchMessages(threadId: string) {
  try {
    return messagesOf(await directApi.communications.smsMessages(threadId));
  } catch {
    return [];
  }
}

export const sendInThread = (threadId: string, body: string, mediaUrl: string | null) =>
  directApi.communications.smsSend({ thread_id: threadId, body, ...(mediaUrl ? { media_url: mediaUrl } : {}) });

export const sendNew = (toNumber: string, body: string, contactName: string) =>
  directApi.communications.smsSendNew({ to_number: toNumber, body, contact_name: contactName });

export const setThreadAi = (threadId: string, enabled: boolean) => directApi.communications.smsSetAi(threadId, enabled);

export async function uploadPicture(file: File): Promise<string> {
  const answer = (await directApi.communications.uploadSmsMedia(file)) as { url?: unknown } | null;
  if (typeof answer?.url !== 'string' || answer.url === '') throw new Error('No picture address came back.');
  return answer.url;
}

export const CONTACT_LIMIT = 10;

export const searchContacts = async (search: string): Promise<RecipientSuggestion[]> =>
  contactSuggestionsOf(await directApi.propertyManagement.contacts({ search, limit: CONTACT_LIMIT }));
