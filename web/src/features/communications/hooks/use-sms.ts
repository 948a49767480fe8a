// The SMS tab's state: the threads, the open thread and its messages, the
// composer with its recipient search, the attached picture, and sending.
import { useCallback, useEffect, useRef, useState } from 'react';
import { userMessage } from '../../../lib/cloud/api-error';
import {
  fetchMessages,
  fetchThreads,
  searchContacts,
  sendInThread,
  sendNew,
  setThreadAi,
  uploadPicture,
} from '../api/sms';
import { useCommsDeps } from './comms-deps';
import {
  MEDIA_ONLY_BODY,
  mergeSuggestions,
  nameForNumber,
  recentSuggestions,
  threadFor,
  type Recipient,
  type RecipientSuggestion,
  type SmsMessage,
  type SmsThread,
} from './sms-rules';

export const SCROLL_DELAY_MS = 50;
export const CONTACT_SEARCH_DELAY_MS = 200;
export const MIN_SEARCH_LENGTH = 2;

export interface Attachment {
  readonly url: string;
  readonly preview: string;
}

/** Asks the thread view to show the newest message, smoothly or at once. */
export interface ScrollRequest {
  readonly seq: number;
  readonly smooth: boolean;
}

const localPreview = (file: File, url: string) =>
  typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : url;

export function useSms(handedNumber: string, handedName: string) {
  const { clock } = useCommsDeps();
  const [threads, setThreads] = useState<readonly SmsThread[]>([]);
  const [loading, setLoading] = useState(true);
  const [failure, setFailure] = useState<string | null>(null);
  const [open, setOpen] = useState<SmsThread | null>(null);
  const [messages, setMessages] = useState<readonly SmsMessage[]>([]);
  const [filter, setFilter] = useState('');
  const [composing, setComposing] = useState(false);
  const [recipient, setRecipient] = useState<Recipient | null>(null);
  const [search, setSearchText] = useState('');
  const [suggestions, setSuggestions] = useState<readonly RecipientSuggestion[]>([]);
  const [draft, setDraft] = useState('');
  const [attachment, setAttachment] = useState<Attachment | null>(null);
  const [uploading, setUploading] = useState(false);
  const [scroll, setScroll] = useState<ScrollRequest>({ seq: 0, smooth: false });
  const openId = useRef<string | null>(null);
  const searchTimer = useRef<ReturnType<typeof clock.setTimeout> | null>(null);
  const latestSearch = useRef('');
  const usedIds = useRef(new Set<string>());

  const scrollSoon = useCallback(
    (smooth: boolean) => void clock.setTimeout(() => setScroll((s) => ({ seq: s.seq + 1, smooth })), SCROLL_DELAY_MS),
    [clock],
  );

  const openThread = useCallback(
    (thread: SmsThread) => {
      openId.current = thread.id;
      setOpen(thread);
      setComposing(false);
      setAttachment(null);
      setMessages([]);
      void fetchMessages(thread.id).then((list) => {
        if (openId.current !== thread.id) return;
        setMessages(list);
        scrollSoon(false);
      });
    },
    [scrollSoon],
  );

  const compose = useCallback((to: Recipient | null) => {
    openId.current = null;
    setOpen(null);
    setRecipient(to);
    setSearchText('');
    setSuggestions([]);
    setComposing(true);
  }, []);

  useEffect(() => {
    let gone = false;
    const handOff = (list: readonly SmsThread[]) => {
      if (!handedNumber) return;
      const found = threadFor(list, handedNumber);
      if (found) openThread(found);
      else compose({ number: handedNumber, name: handedName });
    };
    fetchThreads().then(
      (list) => {
        if (gone) return;
        setThreads(list);
        setLoading(false);
        handOff(list);
      },
      (error: unknown) => {
        if (gone) return;
        setFailure(userMessage(error));
        setLoading(false);
        handOff([]);
      },
    );
    return () => {
      gone = true;
    };
  }, [handedNumber, handedName, openThread, compose]);

  useEffect(
    () => () => {
      if (searchTimer.current !== null) clock.clearTimeout(searchTimer.current);
    },
    [clock],
  );

  const closeThread = useCallback(() => {
    openId.current = null;
    setOpen(null);
    setRecipient(null);
    setComposing(false);
  }, []);

  const changeSearch = useCallback(
    (text: string) => {
      setSearchText(text);
      latestSearch.current = text;
      if (searchTimer.current !== null) clock.clearTimeout(searchTimer.current);
      searchTimer.current = null;
      if (text.length < MIN_SEARCH_LENGTH) return setSuggestions([]);
      const recent = recentSuggestions(threads, text);
      setSuggestions(recent);
      searchTimer.current = clock.setTimeout(() => {
        searchContacts(text).then(
          (contacts) => latestSearch.current === text && setSuggestions(mergeSuggestions(recent, contacts)),
          () => undefined,
        );
      }, CONTACT_SEARCH_DELAY_MS);
    },
    [clock, threads],
  );

  const closeSuggestions = useCallback(() => setSuggestions([]), []);

  const chooseRecipient = useCallback(
    (number: string, name?: string) => {
      const chosen = { number, name: name ?? nameForNumber(number, suggestions, threads) };
      setRecipient(chosen);
      setSearchText('');
      latestSearch.current = '';
      setSuggestions([]);
      const found = threadFor(threads, number);
      if (found) openThread(found);
    },
    [suggestions, threads, openThread],
  );

  const toggleAi = useCallback((thread: SmsThread) => {
    const next = !thread.ai_enabled;
    setThreadAi(thread.id, next).then(
      () => {
        const change = (t: SmsThread) => (t.id === thread.id ? { ...t, ai_enabled: next } : t);
        setThreads((list) => list.map(change));
        setOpen((current) => (current ? change(current) : current));
      },
      () => undefined,
    );
  }, []);

  const attach = useCallback((file: File) => {
    setUploading(true);
    uploadPicture(file)
      .then(
        (url) => setAttachment({ url, preview: localPreview(file, url) }),
        () => undefined,
      )
      .finally(() => setUploading(false));
  }, []);

  const send = useCallback(() => {
    const text = draft.trim();
    if (text === '' && !attachment) return;
    const thread = open;
    if (!thread && !recipient) return;
    if (!thread && text === '') return;
    setDraft('');
    setAttachment(null);
    if (thread) {
      let id = `opt-${clock.now()}`;
      for (let n = 2; usedIds.current.has(id); n += 1) id = `opt-${clock.now()}-${n}`;
      usedIds.current.add(id);
      const optimistic: SmsMessage = {
        id,
        direction: 'outbound',
        body: text || MEDIA_ONLY_BODY,
        status: 'sending',
        sent_at: new Date(clock.now()).toISOString(),
        media_urls: attachment ? [attachment.url] : [],
      };
      setMessages((list) => [...list, optimistic]);
      scrollSoon(true);
      // Each message follows its own send: another answer never marks it.
      const mark = (status: string) => setMessages((list) => list.map((m) => (m.id === id ? { ...m, status } : m)));
      sendInThread(thread.id, text, attachment?.url ?? null).then(
        () => mark('sent'),
        () => mark('failed'),
      );
      return;
    }
    const to = recipient as Recipient;
    sendNew(to.number, text, to.name).then(
      async () => {
        const list = await fetchThreads().catch(() => null);
        if (!list) return;
        setThreads(list);
        const found = threadFor(list, to.number);
        if (found) openThread(found);
      },
      () => undefined,
    );
  }, [draft, attachment, open, recipient, clock, scrollSoon, openThread]);

  return {
    threads,
    loading,
    failure,
    open,
    messages,
    filter,
    setFilter,
    composing,
    recipient,
    clearRecipient: () => setRecipient(null),
    search,
    changeSearch,
    suggestions,
    closeSuggestions,
    chooseRecipient,
    draft,
    setDraft,
    attachment,
    removeAttachment: () => setAttachment(null),
    uploading,
    scroll,
    openThread,
    closeThread,
    newMessage: () => compose(null),
    toggleAi,
    attach,
    send,
  };
}

export type Sms = ReturnType<typeof useSms>;
